/*
 * Holds one journal for the whole process, which nothing here empties, and makes Recorder and two
 * of its fields available to scene text.
 */
#include "tests/unit/engine/recorder.h"

#include "engine/content/reflect.h"

namespace testing_support {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void RegisterRecorder(engine::Registry& registry) {
    engine::RegisterComponent<Recorder>(registry, "Recorder")
        .Field("label", &Recorder::label)
        .Field("deactivateSelfOnAwake", &Recorder::deactivateSelfOnAwake);
}

}  // namespace testing_support
