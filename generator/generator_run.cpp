/*
 * Works through a list of subdivisions, solves those whose tables are not yet there, and logs
 * progress and time. The existing packs are loaded first, because a small subdivision counts as
 * done when the solver holds its tables, while a larger one is judged by its file. Small ones stay
 * in memory after solving and are written together as packs; larger ones are solved in two phases
 * and saved half by half. unwrittenPackKeys_ links the steps: solving adds keys to it, and
 * writePacksUpTo() removes each as its pack is written. A failed write is thrown and ends the run.
 */
#include "generator/generator_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "core/command_line.h"
#include "core/numbers.h"
#include "generator/generator_main.h"
#include "generator/table_summary.h"
#include "generator/work_list.h"
#include "solver/solver.h"

namespace kavro {
namespace {

/// The earlier passes decide too many positions to list, and a short search finds their wins.
constexpr std::int32_t MTC_START_PASS = 8;

// An explicit piece count wins over the one implied by the subdivision name. With neither given
// the count stays 0, which the check for at least 2 turns into an exception.
std::uint64_t pieceCountOf(const GeneratorOptions& options) {
    std::uint64_t pieces = options.pieces;
    if (pieces == 0 && !options.subdiv.empty())
        pieces = parseSubdivName(options.subdiv).totalPieces();
    if (pieces < 2)
        throw std::invalid_argument("need at least 2 pieces");
    requireCountable(pieces, boardSizeOf(options.variant).fieldSize);
    return pieces;
}

// Disabling the quick method disables its refine form too, whereas the two parallel switches are
// passed on independently of each other.
SolverOptions solverOptionsOf(const GeneratorOptions& options) {
    return {.mode = options.dtw ? TableMode::Dtw : TableMode::Wdl,
            .giveaway = variantInfo(options.variant).giveaway,
            .mtcStartPass = MTC_START_PASS,
            .quickEnabled = !options.disableQuick,
            .parallel = !options.disableParallel,
            .refineQuickEnabled = !options.disableQuick && !options.disableRefineQuick,
            .refineParallel = !options.disableRefineParallel,
            .showDots = !options.noDots,
            .threadCount = options.cores};
}

// Turns a failed write into an exception that carries the path and the reason, so that the run
// stops instead of going on to the next subdivision.
void requireWritten(const WriteResult& result) {
    if (!result)
        throw std::runtime_error(concat("could not write ", result.path, ": ", result.reason));
}

template <class Rules>
class GeneratorRun {
public:
    // Sections start one piece above the pack limit, so a limit lowered to 3 gives a threshold of
    // 4. The initialisers build on each other: packLimit_ is computed from container_, and solver_
    // is constructed with container_, so the members must stay declared in this order.
    explicit GeneratorRun(const GeneratorOptions& options)
        : options_(options),
          container_(Rules::FIELD_SIZE, Rules::ROW_SIZE, pieceCountOf(options),
                     options.packLimit ? *options.packLimit + 1
                                       : standardSectionThreshold(Rules::FIELD_SIZE)),
          packLimit_(packLimit(container_)),
          mode_(solverOptionsOf(options).mode),
          solver_(container_, solverOptionsOf(options)) {
        solver_.force = options.force;
        solver_.dir = options.dir;
        solver_.suffix = variantInfo(options.variant).suffix;
    }

    void run() {
        // An error here is dropped on purpose: it does not by itself stop the run, and a failed
        // table write is reported later by requireWritten().
        std::error_code ignored;
        std::filesystem::create_directory(options_.dir, ignored);
        solver_.openLog(options_.dir + "/solver.log");
        logBanner();
        // This must come before the loop, since isSolved() asks the solver, not the disk, about
        // the subdivisions that fit in a pack.
        loadPacks();
        const WorkList workList = chooseWork();

        const auto start = std::chrono::steady_clock::now();
        for (const Subdiv* subdiv : workList) {
            // Before a subdivision of n pieces, the packs whose tables end at n - 1 or below are
            // written. An interruption during a long solve then does not cost the smaller tables.
            // This relies on the list being ordered by piece total.
            writePacksUpTo(subdiv->totalPieces() - 1);
            process(*subdiv);
        }
        // No pack's effective total exceeds packLimit_, so this writes whatever is still waiting,
        // including the packs of the last total.
        writePacksUpTo(packLimit_);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        solver_.logTimestamp();
        solver_.log(concat("total time: ", formatFixed(elapsed.count(), 2), "s"));
        // The summary is for the last entry of the list, so a run for one subdivision needs that
        // subdivision at the end.
        if (!options_.subdiv.empty())
            logSummary(*workList.back());
    }

private:
    void logBanner() {
        solver_.logTimestamp();
        solver_.logTimestamp();
        solver_.log(concat("=== ", GENERATOR_NAME, " v", VERSION, " ==="));
        // substr(1) drops the suffix's first character. It throws if the suffix is empty.
        solver_.log("variant: " + solver_.suffix.substr(1));
        if (options_.dtw)
            solver_.log("mode: DTW");
        const bool sectioned = container_.maxPieces > packLimit_;
        solver_.log(concat("container: field=", container_.fieldSize, " maxPieces=",
                           container_.maxPieces, " subdivisions=", container_.subdivisions().size(),
                           sectioned ? concat(" sections=", SECTION_COUNT) : ""));
    }

    std::string pathOfPack(const std::string& key) const {
        return packPath(options_.dir, key, solver_.suffix, mode_);
    }

    void loadPacks() {
        for (const std::string& key : packKeysOf(container_)) {
            if (options_.dtw)
                solver_.loadDtwPack(pathOfPack(key));
            else
                solver_.loadMainPack(pathOfPack(key));
        }
    }

    // Without a name the whole container is the work. With one, force puts the goal alone on the
    // list, so its dependencies are not solved first; otherwise the full list is narrowed to suit
    // the goal. An unknown name throws.
    WorkList chooseWork() const {
        if (options_.subdiv.empty())
            return buildWorkList(container_);
        const Subdiv* goal = container_.findByName(options_.subdiv);
        if (goal == nullptr)
            throw std::invalid_argument("subdivision not found: " + options_.subdiv);
        return options_.force ? WorkList{goal} : restrictWorkList(buildWorkList(container_), *goal);
    }

    void process(const Subdiv& subdiv) {
        // The time is logged before isSolved(), so that a warning about an incomplete file appears
        // below it.
        solver_.logTimestamp();
        if (isSolved(subdiv))
            solver_.log(subdiv.name + " skip");
        else if (fitsInPack(subdiv))
            solveInMemory(subdiv);
        else
            solveToFiles(subdiv);
    }

    bool fitsInPack(const Subdiv& subdiv) const { return subdiv.totalPieces() <= packLimit_; }

    std::string pathOfTable(const Subdiv& subdiv) const {
        return tablePath(options_.dir, subdiv.name, solver_.suffix, valueKind(mode_));
    }

    /// Looks at both halves, so that each damaged file gets its warning.
    bool isSolved(const Subdiv& subdiv) {
        bool solved = true;
        // The &= evaluates its right side even when solved is already false. With && a failed
        // first half would hide the warning for the second.
        for (const Subdiv* half : halvesOf(subdiv))
            solved &= fitsInPack(*half) ? hasPackEntries(*half) : hasTableFile(*half);
        return solved;
    }

    // Having the table is not enough: a half with damaged MTC data counts as unsolved, and the
    // subdivision is then solved again.
    bool hasPackEntries(const Subdiv& half) const {
        return solver_.hasTable(half, mode_) && !solver_.hasDamagedMtc(half);
    }

    // A missing file means unsolved and is no cause for a warning. A file that exists but is
    // incomplete for this count and mode is logged and treated in the same way.
    bool hasTableFile(const Subdiv& half) {
        const std::string path = pathOfTable(half);
        if (!fileExists(path))
            return false;
        const bool incomplete = isIncompleteTableFile(path, half.count(), mode_);
        if (incomplete)
            solver_.logWarning(concat("Warning: ", path, " is incomplete and is solved again"));
        return !incomplete;
    }

    void solveInMemory(const Subdiv& subdiv) {
        // Nothing is written here. The keys of both halves are noted for writePacksUpTo(), and the
        // set keeps one entry when both belong to the same pack.
        solver_.solve(subdiv);
        for (const Subdiv* half : halvesOf(subdiv))
            unwrittenPackKeys_.insert(packKey(container_.fieldSize, half->name));
    }

    /// The quiet dependencies take the place of the capture dependencies.
    void solveToFiles(const Subdiv& subdiv) {
        logExpectedNeeds(subdiv);
        // Each phase gets its own dependencies just before it runs: captures for ZeroOnly, quiet
        // moves for AfterZero. Swapping these steps would leave a phase without the tables loaded
        // for it.
        solver_.loadCaptureDependencies(subdiv, mode_);
        solver_.solve(subdiv, SolvePhase::ZeroOnly);
        solver_.loadQuietDependencies(subdiv, mode_);
        solver_.solve(subdiv, SolvePhase::AfterZero);
        solver_.evictLarge(subdiv, packLimit_);
        for (const Subdiv* half : halvesOf(subdiv))
            save(*half);
    }

    void logExpectedNeeds(const Subdiv& subdiv) {
        std::uint64_t rawBytes = 0;
        for (const Subdiv* half : halvesOf(subdiv))
            rawBytes += tableBytes(half->count(), mode_);
        const std::uint64_t ram = solver_.estimateRam(subdiv, mode_);
        solver_.log(concat("expecting ", formatBytes(ram, ByteUnit::TB), " RAM"));
        // The disk figure is taken as 60% of the raw table size. Multiplying first keeps the
        // integer division accurate: 5 bytes give 30 / 10 = 3, while 5 / 10 * 6 would give 0.
        solver_.log(concat("expecting ~", formatBytes(rawBytes * 6 / 10, ByteUnit::TB), " disk"));
    }

    void save(const Subdiv& half) {
        if (options_.dtw) {
            requireWritten(solver_.saveDtw(half));
            return;
        }
        // The WDL file marks the half as done, so it comes last.
        requireWritten(solver_.saveMtc(half));
        requireWritten(solver_.saveWdl(half));
    }

    /// Writes the packs that have gained tables and hold no total above `finishedPieces`.
    void writePacksUpTo(std::uint64_t finishedPieces) {
        // The predicate also does the writing. Returning true drops the key, so a pack is written
        // again only if a later solve adds its key once more.
        std::erase_if(unwrittenPackKeys_, [&](const std::string& key) {
            // The key's count is capped at packLimit_, because writePackOf() leaves out larger
            // subdivisions. With a limit of 5, a key that counts 6 pieces is due as soon as 5 is
            // finished.
            if (std::min(packPieceCount(key), packLimit_) > finishedPieces)
                return false;
            writePackOf(key);
            return true;
        });
    }

    // Gathers every subdivision of the pack, not just those solved in this run, so that tables
    // loaded earlier are kept when the pack is written anew.
    void writePackOf(const std::string& key) {
        std::vector<const Subdiv*> members;
        for (const Subdiv& subdiv : container_.subdivisions())
            if (fitsInPack(subdiv) && packKey(container_.fieldSize, subdiv.name) == key)
                members.push_back(&subdiv);
        requireWritten(options_.dtw ? solver_.writeDtwPack(pathOfPack(key), members)
                                    : solver_.writeMainPack(pathOfPack(key), members));
    }

    void logSummary(const Subdiv& subdiv) {
        // The table may have been skipped as already solved, so it is loaded here before it is
        // read.
        if (!solver_.loadTable(subdiv, mode_))
            throw std::runtime_error("could not read " + pathOfTable(subdiv));
        const bool giveaway = variantInfo(options_.variant).giveaway;
        const TableSummary summary = options_.dtw ? summarise(solver_.dtwBytes(subdiv), giveaway)
                                                  : summarise(solver_.wdlTable(subdiv));
        solver_.logTimestamp();
        solver_.log(concat("summary ", subdiv.name, ": ", summary.text()));
    }

    // A reference, so the options must outlive the run.
    const GeneratorOptions& options_;
    SubdivContainer container_;
    std::uint64_t packLimit_;
    TableMode mode_;
    Solver<Rules> solver_;
    std::set<std::string> unwrittenPackKeys_;
};

}  // namespace

void runGenerator(const GeneratorOptions& options) {
    // The Rules argument serves only for its type, which selects the instantiation of
    // GeneratorRun.
    withRules(options.variant, [&]<class Rules>(Rules) { GeneratorRun<Rules>(options).run(); });
}

}  // namespace kavro
