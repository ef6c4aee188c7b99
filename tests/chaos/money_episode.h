#pragma once
// One episode of the money chaos run: the real game executable, started and killed again and
// again over one data folder, taps about on the four money screens (the Tavlo claim, the
// wheel's jackpot, the daily reward, the piggy bank) while the partner and backend stand-ins
// misbehave; then a clean run, and the books are checked against the stand-ins' own records:
// the partner's ledger, the analytics the game sent, the cloud copy.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace chaos {

struct EpisodeOptions {
    std::filesystem::path game;    ///< the galerun executable
    std::filesystem::path assets;  ///< the shipped content, copied and adjusted per run set
    std::filesystem::path work;    ///< the episode's own folder (created; kept on failure)
    uint64_t seed = 1;
    int runs = 3;             ///< game runs before the clean one
    int maxLatencyMs = 3000;  ///< the longest answer delay a fault may add
    double killChance = 0.6;  ///< a run is killed (SIGKILL) rather than left to quit
    /// "" for random moves over every screen, or one flow run and killed each time: "claim",
    /// "daily", "wheel", "piggy", "logout".
    std::string flow;
};

struct EpisodeResult {
    bool conclusive = false;  ///< the clean run reached the menu and wrote its state
    int kills = 0;
    int paidTVL = 0;         ///< what the partner's ledger holds for the account
    int earnedTVL = 0;       ///< saved at the start, wheel jackpots won, banks broken, the daily
    int doubledTVL = 0;      ///< paid beyond what was earned, by purpose
    int lostTVL = 0;         ///< earned and neither paid, saved nor shown as unconfirmed
    int savedTVL = 0;        ///< saved (or held as a won jackpot) at the end
    int unconfirmedTVL = 0;  ///< shown as unconfirmed (or still pending) and not paid
    int createdTVL = 0;      ///< paid, saved and unconfirmed beyond what was earned
    int gemsCreated = 0;
    int gemsLost = 0;
    std::vector<std::string> faults;  ///< the invariant each failed check names
    std::string log;                  ///< what each run did, for the reproduction
    bool Ok() const { return conclusive && faults.empty(); }
};

EpisodeResult RunEpisode(const EpisodeOptions& options);

/// The content the episodes run on: the shipped assets with the saved-TVL cap lifted, so a
/// jackpot kept for later is never cut (the cap is a rule, not a loss, but it would hide one);
/// with `everySpinAJackpot` (the wheel's kill runs) every spin lands on the jackpot.
bool PrepareAssets(const std::filesystem::path& shipped, const std::filesystem::path& out,
                   bool everySpinAJackpot, std::string* error);

}  // namespace chaos
