/*
 * Measures game balance by playing campaigns in child processes and averaging the tries they
 * report into rows per bot and level. RunBalanceCommand parses the words and calls RunBalance,
 * whose worker threads draw campaign numbers from a shared counter and play each through
 * PlayCampaign and RunProcess. Each result lands in its own slot, so Rows can fold them in a fixed
 * order once the threads have joined. A StopState links SignalWatch to the running children; the
 * watch has to start before the workers and outlive them. Last come the CSV and JSON files and the
 * plots drawn from the JSON.
 */
#include "app/BalanceCommand.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "app/Bot.h"
#include "app/Cli.h"
#include "app/Options.h"

extern char** environ;

namespace app {

namespace {

// The defaults named here repeat those of BalanceOptions and the folder in RunBalanceCommand, and
// 4 N + 10 repeats the limit PlayCampaign passes on; a change to one needs the other.
const char* const kBalanceUsage =
    "usage: mergecrowd balance [--levels N] [--runs R] [--seed S] [--out DIR] [--jobs J] [--bots LIST]\n"
    "                          [--no-plots]\n"
    "\n"
    "Plays R campaigns per bot, each from a fresh profile until N levels are won, one campaign per\n"
    "worker process (`mergecrowd sim --levels`), and writes a table per level into DIR: balance.csv\n"
    "and balance.json (win rate on the first try, tries to win, gold before and after, units bought,\n"
    "upgrades, highest tier, seconds of a try, crowd peak), then the plots win-rate.png and gold.png\n"
    "(scripts/plot-balance.py, which needs python3-matplotlib). A progress bar goes to standard error.\n"
    "  --levels N   levels each campaign has to win (default 30)\n"
    "  --runs R     campaigns per bot (default 20); campaign i plays with seed S + i\n"
    "  --seed S     seed of the first campaign (default 1)\n"
    "  --out DIR    folder of the tables and plots (default balance)\n"
    "  --jobs J     campaigns played at once (default: one per core); the table does not depend on it\n"
    "  --bots LIST  bots, separated by commas (default: default; also nobuy, straight)\n"
    "  --no-plots   writes the tables only\n"
    "A campaign that has not won its N levels after 4 N + 10 tries counts as stuck: its levels after\n"
    "the wall are not reached.\n";

// One try at one level, as a campaign line reports it.
struct Try {
  // Counted from 1 in Rows; a line without a level number leaves 0 here and so matches no row.
  int level = 0;
  std::string scene;
  bool win = false;
  int goldBefore = 0, goldAfter = 0, purchases = 0, upgrades = 0, highestTier = 0, crowdPeak = 0;
  double seconds = 0;
};

// The tries stay in the order the process printed them, which Rows relies on for the first and
// last try at a level. A non-empty failure makes RunBalance drop the whole table.
struct Campaign {
  std::vector<Try> tries;
  std::string failure;
};

std::filesystem::path SelfExecutable() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("mergecrowd") : p;
}

// The campaigns' processes while they run, and the stop signal once one came: a SIGTERM or SIGINT of
// `balance` goes on to every campaign still running, and no new one starts after it.
struct StopState {
  // Guards both fields below; RunProcess also holds it across the spawn itself.
  std::mutex mutex;
  std::set<pid_t> children;
  int signal = 0;  // the stop signal received; 0 while none came

  // Takes the mutex, which is not recursive, so a caller must not already hold it.
  int Signal() {
    std::lock_guard lock(mutex);
    return signal;
  }
};

// While it lives, SIGTERM and SIGINT are blocked in this thread and the threads it starts later, and
// one watcher thread takes them: it records the first and forwards each to the running campaigns.
class SignalWatch {
 public:
  explicit SignalWatch(StopState& stop) : stop_(stop) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGINT);
    // Blocking comes before the thread starts, because a new thread inherits the mask; a signal
    // then stays pending until sigtimedwait takes it instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    thread_ = std::thread([this] { Watch(); });
  }
  ~SignalWatch() {
    // The watcher sees the flag after at most one poll, about 20 ms. The old mask returns after
    // the join, so both signals stay blocked for as long as the watcher lives.
    done_ = true;
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  void Watch() {
    const timespec poll{0, 20'000'000};
    while (!done_) {
      // The timeout lets the loop look at done_ again; it returns -1 then, as it does on an
      // interruption, and neither is a stop.
      const int sig = sigtimedwait(&signals_, nullptr, &poll);
      if (sig <= 0) continue;
      std::lock_guard lock(stop_.mutex);
      // The first signal decides the exit status, but later ones are still forwarded, so a second
      // Ctrl+C reaches the children too.
      if (!stop_.signal) stop_.signal = sig;
      for (const pid_t child : stop_.children) kill(child, sig);
    }
  }

  StopState& stop_;
  sigset_t signals_{};
  sigset_t previous_{};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Kept apart from -1 for a failed start and from the results of a process that ran, which are 0 or
// more.
constexpr int kStopped = -2;

// Runs argv with its standard output read into `out` and its standard error into errFile; the exit
// status, -1 when it could not start, or kStopped when a stop signal came before it started. With a
// stop state the process is known to it from its start until it has ended.
int RunProcess(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string& out,
               const std::filesystem::path& errFile, StopState* stop = nullptr) {
  int fds[2];
  // Close-on-exec keeps both ends out of children that other workers spawn meanwhile; a stray copy
  // of the write end would hold back the end of file the read loop waits for. The copy made by
  // dup2 does not carry the flag, so the child keeps its standard output.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // the child starts with no blocked signals and the stop signals at their default action, whatever
  // this thread blocks
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, stops;
  sigemptyset(&none);
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &stops);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The pointers borrow the strings of args and env, which outlive the spawn. posix_spawn does not
  // search PATH, so args[0] has to be a path, and both arrays need a closing null.
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = 0;
  {
    // Checking for a stop, spawning and recording the id happen under one lock. A signal is thus
    // recorded either before the check, and nothing starts, or after the insert, and the watcher
    // finds the child. Without a stop state the lock stays empty.
    std::unique_lock<std::mutex> lock;
    if (stop) lock = std::unique_lock(stop->mutex);
    if (stop && stop->signal)
      rc = kStopped;
    else if ((rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data())) == 0 && stop)
      stop->children.insert(pid);
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its write end, or the read below would never reach end of file.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return rc == kStopped ? kStopped : -1;
  }
  // The output is drained before the wait, since a child that fills the pipe would block and never
  // exit. An interrupted read is tried again; any other error ends the output like end of file.
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0)
      out.append(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  close(fds[0]);
  // wait without reaping first, so that the id cannot be taken by another process while the stop
  // state may still signal it
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  // The id leaves the set while the ended child is still unreaped; only the waitpid below frees it
  // for reuse.
  if (stop) {
    std::lock_guard lock(stop->mutex);
    stop->children.erase(pid);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Follows the shell's convention for a child ended by a signal: SIGTERM, 15, gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Copies this process's environment. A given assets folder replaces an inherited
// MERGECROWD_ASSETS, so that the child sees one entry; an empty path leaves the copy unchanged.
std::vector<std::string> Environment(const std::filesystem::path& assetsDir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (!assetsDir.empty() && v.rfind("MERGECROWD_ASSETS=", 0) == 0) continue;
    env.push_back(v);
  }
  if (!assetsDir.empty()) env.push_back("MERGECROWD_ASSETS=" + assetsDir.string());
  return env;
}

// The last non-empty line, used as the short reason in error messages; empty when the file is
// missing or blank.
std::string LastLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

// Runs one campaign to its end and turns its output, one JSON object per line, into tries. Called
// from several workers at once, it shares nothing but the stop state; bot and seed together keep
// the profile folders apart.
Campaign PlayCampaign(const BalanceOptions& o, const std::filesystem::path& exe, const std::string& bot,
                      uint64_t seed, const std::filesystem::path& work, const std::vector<std::string>& env,
                      StopState& stop) {
  Campaign c;
  const std::filesystem::path profile = work / ("profile-" + bot + "-" + std::to_string(seed));
  std::error_code ec;
  // A leftover profile would carry old progress into the campaign. The folder must exist before
  // the start, because the child's standard error is opened inside it.
  std::filesystem::remove_all(profile, ec);
  std::filesystem::create_directories(profile, ec);
  // Ends at whichever comes first, the wins or the tries: for 30 levels, 30 wins or 130 tries.
  const std::vector<std::string> args{exe.string(),  "sim",
                                      "--levels",    std::to_string(o.levels * 4 + 10),
                                      "--until-won", std::to_string(o.levels),
                                      "--seed",      std::to_string(seed),
                                      "--bot",       bot,
                                      "--profile",   profile.string()};
  std::string out;
  const std::filesystem::path errFile = profile / "stderr.txt";
  const int status = RunProcess(args, env, out, errFile, &stop);
  // A child ended by the forwarded signal also has a non-zero status; asking for the stop first
  // keeps it from being reported as a broken campaign.
  if (status == kStopped || stop.Signal()) {
    c.failure = "stopped";
  } else if (status != 0) {
    c.failure = "campaign " + bot + " seed " + std::to_string(seed) + ": " +
                (status < 0 ? "cannot start " + exe.string()
                            : "exit " + std::to_string(status) + ": " + LastLine(errFile));
  }
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Parsing without exceptions marks a line that is not JSON as discarded, so stray output is
    // skipped, as is the closing summary object. Keys that are absent below take the given
    // default.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.contains("summary")) continue;
    Try t;
    t.level = j.value("level_number", 0);
    t.scene = j.value("scene", "");
    t.win = j.value("result", "") == "win";
    t.goldBefore = j.value("gold_before", 0);
    t.goldAfter = j.value("gold_after", 0);
    t.purchases = j.value("purchases", 0);
    t.upgrades = j.value("upgrades", 0);
    t.highestTier = j.value("highest_tier", 0);
    t.crowdPeak = j.value("crowd_peak", 0);
    t.seconds = j.value("game_seconds", 0.0);
    c.tries.push_back(t);
  }
  // Runs after LastLine has read the error file, which lies in this folder.
  std::filesystem::remove_all(profile, ec);
  return c;
}

// Three decimals, halves away from zero: 1/3 becomes 0.333.
double Round3(double v) {
  return std::round(v * 1000.0) / 1000.0;
}

// Folds the campaigns of one bot into its rows, level by level.
std::vector<BalanceRow> Rows(const std::string& bot, int levels, const std::vector<Campaign>& campaigns) {
  std::vector<BalanceRow> rows;
  for (int level = 1; level <= levels; ++level) {
    BalanceRow r;
    r.bot = bot;
    r.level = level;
    // While campaigns are added up, the row's mean fields hold sums; they become means after the
    // loop.
    int tries = 0, triesOfWinners = 0;
    for (const Campaign& c : campaigns) {
      std::vector<const Try*> mine;
      for (const Try& t : c.tries)
        if (t.level == level) mine.push_back(&t);
      // A campaign stuck earlier adds nothing here, so the means cover those that got this far. A
      // level nobody reached still gets its row, with zeros and an empty scene.
      if (mine.empty()) continue;
      ++r.reached;
      if (r.scene.empty()) r.scene = mine.front()->scene;
      r.firstTryWinRate += mine.front()->win;
      r.goldBefore += mine.front()->goldBefore;
      r.goldAfter += mine.back()->goldAfter;
      r.highestTier += mine.back()->highestTier;
      int peak = 0;
      for (const Try* t : mine) {
        r.unitsBought += t->purchases;
        r.upgrades += t->upgrades;
        r.runSeconds += t->seconds;
        peak = std::max(peak, t->crowdPeak);
        ++tries;
      }
      r.crowdPeak += peak;
      // Counts as won when the last try at the level was a win; the tries of a campaign stuck here
      // stay out of triesToWin.
      if (mine.back()->win) {
        ++r.won;
        triesOfWinners += static_cast<int>(mine.size());
      }
    }
    // Suppose A loses then wins, B wins at once and C loses three times. Then reached is 3, the
    // first-try rate 1/3 = 0.333, won 2 and triesToWin (2 + 1) / 2 = 1.5. The seconds are divided
    // by all 6 tries, the other sums by the 3 campaigns.
    if (r.reached > 0) {
      const double n = r.reached;
      r.firstTryWinRate = Round3(r.firstTryWinRate / n);
      r.goldBefore = Round3(r.goldBefore / n);
      r.goldAfter = Round3(r.goldAfter / n);
      r.highestTier = Round3(r.highestTier / n);
      r.unitsBought = Round3(r.unitsBought / n);
      r.upgrades = Round3(r.upgrades / n);
      r.crowdPeak = Round3(r.crowdPeak / n);
      r.runSeconds = Round3(r.runSeconds / tries);
    }
    if (r.won > 0) r.triesToWin = Round3(static_cast<double>(triesOfWinners) / r.won);
    rows.push_back(r);
  }
  return rows;
}

std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

// Csv writes its values by position, so a column added or moved here needs the same change there;
// Json spells out the same names as keys.
const std::vector<std::string>& BalanceColumns() {
  static const std::vector<std::string> columns{
      "bot",          "level",       "scene",      "reached",      "won",      "first_try_win_rate",
      "tries_to_win", "gold_before", "gold_after", "units_bought", "upgrades", "highest_tier",
      "run_seconds",  "crowd_peak"};
  return columns;
}

std::string BalanceTable::Csv() const {
  std::string csv;
  for (size_t i = 0; i < BalanceColumns().size(); ++i) csv += (i ? "," : "") + BalanceColumns()[i];
  csv += "\n";
  for (const BalanceRow& r : rows) {
    csv += r.bot + "," + std::to_string(r.level) + ",\"" + r.scene + "\"," + std::to_string(r.reached) + "," +
           std::to_string(r.won);
    for (double v : {r.firstTryWinRate, r.triesToWin, r.goldBefore, r.goldAfter, r.unitsBought, r.upgrades,
                     r.highestTier, r.runSeconds, r.crowdPeak})
      csv += "," + Number(v);
    csv += "\n";
  }
  return csv;
}

// The ordered type keeps the keys as inserted. The number of jobs is left out, so the file does
// not vary with it.
nlohmann::ordered_json BalanceTable::Json() const {
  nlohmann::ordered_json j;
  j["levels"] = options.levels;
  j["runs"] = options.runs;
  j["seed"] = options.seed;
  j["bots"] = options.bots;
  nlohmann::ordered_json done = nlohmann::ordered_json::object();
  for (const auto& [bot, n] : completed) done[bot] = n;
  j["completed"] = done;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const BalanceRow& r : rows)
    list.push_back({{"bot", r.bot},
                    {"level", r.level},
                    {"scene", r.scene},
                    {"reached", r.reached},
                    {"won", r.won},
                    {"first_try_win_rate", r.firstTryWinRate},
                    {"tries_to_win", r.triesToWin},
                    {"gold_before", r.goldBefore},
                    {"gold_after", r.goldAfter},
                    {"units_bought", r.unitsBought},
                    {"upgrades", r.upgrades},
                    {"highest_tier", r.highestTier},
                    {"run_seconds", r.runSeconds},
                    {"crowd_peak", r.crowdPeak}});
  j["rows"] = list;
  return j;
}

// Checks the bots before any process starts, plays every campaign, and only then builds the table.
// The text "unknown bot" matters: RunBalanceCommand picks its exit status by that prefix.
std::optional<BalanceTable> RunBalance(const BalanceOptions& o, std::string* error, int* stopSignal) {
  for (const std::string& bot : o.bots)
    if (!MakeBot(bot)) {
      if (error) *error = "unknown bot '" + bot + "'";
      return std::nullopt;
    }
  const std::filesystem::path exe = o.executable.empty() ? SelfExecutable() : o.executable;
  const std::vector<std::string> env = Environment(o.assetsDir);
  std::error_code ec;
  // The process id keeps two balance commands running at once out of each other's profiles.
  const std::filesystem::path work =
      std::filesystem::temp_directory_path(ec) / ("mergecrowd-balance-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work, ec);

  const size_t total = o.bots.size() * static_cast<size_t>(o.runs);
  // Sized up front so that each worker writes its own element without a lock and no reallocation
  // moves the others.
  std::vector<Campaign> campaigns(total);
  std::atomic<size_t> next{0};
  std::mutex progressMutex;
  size_t done = 0;
  // Redraws the bar in place by returning to the line start; 7 of 20 campaigns fill 210 / 20 = 10
  // of the 30 marks. Once workers run, it needs progressMutex, which guards both done and the
  // stream.
  auto report = [&] {
    if (!o.progress) return;
    constexpr int kWidth = 30;
    const int filled = total ? static_cast<int>(done * kWidth / total) : kWidth;
    *o.progress << "\rbalance [" << std::string(static_cast<size_t>(filled), '#')
                << std::string(static_cast<size_t>(kWidth - filled), '.') << "] " << done << "/" << total
                << " campaigns" << std::flush;
  };
  report();
  // hardware_concurrency may return 0 when the count is unknown; at least one worker has to run.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t workers = std::min<size_t>(total, o.jobs > 0 ? static_cast<size_t>(o.jobs) : cores);
  StopState stop;
  {
    // Declared before the threads so that they inherit the blocked signals, and destroyed after
    // the joins at the end of this block.
    SignalWatch watch(stop);
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w)
      threads.emplace_back([&] {
        // The stop is checked before a number is drawn. Numbers run bot by bot: with 20 runs, i =
        // 45 is bot 45 / 20 = 2, counted from 0, and seed S + 5. With no campaigns there are no
        // workers, so the division by runs is not reached.
        for (size_t i; !stop.Signal() && (i = next++) < total;) {
          const std::string& bot = o.bots[i / static_cast<size_t>(o.runs)];
          const uint64_t seed = o.seed + i % static_cast<size_t>(o.runs);
          campaigns[i] = PlayCampaign(o, exe, bot, seed, work, env, stop);
          std::lock_guard lock(progressMutex);
          ++done;
          report();
        }
      });
    for (auto& t : threads) t.join();
  }
  if (o.progress) *o.progress << "\n";
  std::filesystem::remove_all(work, ec);
  // Comes before the failures are looked at, since stopped campaigns carry one too and slots not
  // yet drawn are empty.
  if (const int sig = stop.Signal()) {
    if (error) *error = std::string("stopped by ") + (sig == SIGINT ? "SIGINT" : "SIGTERM");
    if (stopSignal) *stopSignal = sig;
    return std::nullopt;
  }

  BalanceTable table;
  table.options = o;
  for (size_t b = 0; b < o.bots.size(); ++b) {
    // The slots of bot b start at b * runs, so with 20 runs the second bot owns 20 to 39. The
    // first failure in this order is reported, whichever happened first.
    const auto first = campaigns.begin() + static_cast<std::ptrdiff_t>(b * static_cast<size_t>(o.runs));
    const std::vector<Campaign> mine(first, first + o.runs);
    for (const Campaign& c : mine)
      if (!c.failure.empty()) {
        if (error) *error = c.failure;
        return std::nullopt;
      }
    std::vector<BalanceRow> rows = Rows(o.bots[b], o.levels, mine);
    // Winning every level is read off the last level's row.
    table.completed.emplace_back(o.bots[b], rows.empty() ? 0 : rows.back().won);
    table.rows.insert(table.rows.end(), rows.begin(), rows.end());
  }
  return table;
}

// Exit statuses: 0 when done, 2 for wrong arguments, 1 for a failed campaign, table or plot, and
// 128 plus the signal after a stop.
int RunBalanceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string parseError;
  const auto parsed = ParseOptions(
      args, {{"--levels"}, {"--runs"}, {"--seed"}, {"--out"}, {"--jobs"}, {"--bots"}, {"--no-plots", false}},
      parseError);
  if (parsed && parsed->help) {
    out << kBalanceUsage;
    return 0;
  }
  if (parsed && !parsed->words.empty()) parseError = "unexpected argument '" + parsed->words.front() + "'";
  if (!parseError.empty()) {
    err << "balance: " << parseError << "\n" << kBalanceUsage;
    return 2;
  }
  const auto levels = parsed->Value("--levels");
  const auto runs = parsed->Value("--runs");
  const auto seed = parsed->Value("--seed");
  const auto outDir = parsed->Value("--out");
  const auto jobs = parsed->Value("--jobs");
  const auto bots = parsed->Value("--bots");
  const bool noPlots = parsed->Flag("--no-plots");
  BalanceOptions o;
  uint64_t v = 0;
  // An option left out keeps its default and passes. On a bad value the message is already
  // written, so the caller just returns.
  auto whole = [&](const std::optional<std::string>& text, const char* name, uint64_t min, uint64_t max,
                   auto& into) {
    if (!text) return true;
    if (!ParseWholeNumber(*text, min, max, v)) {
      err << "balance: " << name << " takes a whole number from " << min << " to " << max << ", not '"
          << *text << "'\n";
      return false;
    }
    into = static_cast<std::remove_reference_t<decltype(into)>>(v);
    return true;
  };
  // The upper limits leave room for later sums: 10000 levels give 40010 tries, which fits an int,
  // and the highest seed plus the run index fits 64 bits.
  if (!whole(levels, "--levels", 1, 10000, o.levels) || !whole(runs, "--runs", 1, 100000, o.runs) ||
      !whole(seed, "--seed", 0, 1000000000000000000ull, o.seed) || !whole(jobs, "--jobs", 1, 1024, o.jobs))
    return 2;
  // Empty names are skipped, so "default,,nobuy" gives two bots and "," gives none, which is
  // refused. Whether a name exists is left to RunBalance.
  if (bots) {
    o.bots.clear();
    std::stringstream list(*bots);
    for (std::string b; std::getline(list, b, ',');) {
      if (b.empty()) continue;
      // each bot's campaigns play on profiles named after it: the same bot twice would share them
      if (std::find(o.bots.begin(), o.bots.end(), b) != o.bots.end()) {
        err << "balance: --bots names '" << b << "' twice\n";
        return 2;
      }
      o.bots.push_back(b);
    }
    if (o.bots.empty()) {
      err << "balance: --bots names at least one bot\n";
      return 2;
    }
  }
  o.progress = &err;
  const std::filesystem::path dir = outDir ? *outDir : "balance";
  std::string error;
  int stopSignal = 0;
  const auto table = RunBalance(o, &error, &stopSignal);
  if (!table) {
    err << "balance: " << error << "\n";
    if (stopSignal) return 128 + stopSignal;
    return error.rfind("unknown bot", 0) == 0 ? 2 : 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::ofstream csv(dir / "balance.csv", std::ios::binary | std::ios::trunc);
  csv << table->Csv();
  std::ofstream json(dir / "balance.json", std::ios::binary | std::ios::trunc);
  json << table->Json().dump(2) << "\n";
  // Closing flushes the buffers, so a full disk shows in the check below; so does a folder that
  // could not be created.
  csv.close();
  json.close();
  if (!csv || !json) {
    err << "balance: cannot write the tables into " << dir << "\n";
    return 1;
  }
  out << (dir / "balance.csv").string() << "\n" << (dir / "balance.json").string() << "\n";
  for (const auto& [bot, n] : table->completed)
    err << "balance: " << bot << ": " << n << " of " << o.runs << " campaigns won all " << o.levels
        << " levels\n";
  if (noPlots) return 0;
  // The script is looked for in a scripts folder beside the assets folder.
  const std::filesystem::path script = AssetsDir().parent_path() / "scripts" / "plot-balance.py";
  std::string plotOut;
  const int rc =
      RunProcess({"/usr/bin/python3", script.string(), (dir / "balance.json").string(), dir.string()},
                 Environment({}), plotOut, dir / "plot-errors.txt");
  // The tables are already written and stay; the error file also stays for reading and is removed
  // on success.
  if (rc != 0) {
    err << "balance: the plots could not be made (" << script.string() << " exit " << rc << ": "
        << LastLine(dir / "plot-errors.txt") << "); is python3-matplotlib installed?\n";
    return 1;
  }
  std::filesystem::remove(dir / "plot-errors.txt", ec);
  out << plotOut;
  return 0;
}

}  // namespace app
