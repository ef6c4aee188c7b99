/*
 * Turns the score manager's streak events into notes; a streak reset to 0 gives an empty note and
 * so stays silent.
 */
#include "game/gameplay/streak_chime.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "game/core/audio_manager.h"
#include "game/gameplay/score_manager.h"

namespace game {

void StreakChime::Register(engine::Registry& r) {
    engine::RegisterComponent<StreakChime>(r, "StreakChime").Field("notes", &StreakChime::notes);
}

std::string StreakChime::NoteFor(int streak) const {
    if (streak <= 0 || notes.empty()) return "";
    // Streak 1 maps to index 0. With 3 notes a streak of 5 is limited to 3 and plays index 2, the
    // last.
    return notes[static_cast<size_t>(std::min<int>(streak, static_cast<int>(notes.size())) - 1)];
}

void StreakChime::OnEnable() {
    ScoreManager* score = scoreManager.Get();
    if (!score) return;
    Listen(score->UpdatedStreak, [this](int streak) {
        const std::string note = NoteFor(streak);
        if (note.empty()) return;
        if (AudioManager* audio = audioManager.Get()) audio->PlayAudio(note);
    });
}

}  // namespace game
