/*
 * Exercises a command registry that maps names to handlers with typed, range-checked arguments, a
 * worker pool that runs jobs on its own threads, and dispatch_command, which joins the two. Each
 * registry result carries ok, value and error, plus a shell_error flag that separates the
 * registry's own refusals (an unknown name or a bad argument) from a CommandFailure thrown by a
 * handler. Once the pool is stopped, queued jobs and jobs submitted later never run, while a job
 * already running finishes. dispatch_command returns a result at once for refusals and immediate
 * commands; for Background commands it returns nothing and calls the callback later from a worker.
 */
#include "command_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "command_dispatch.h"
#include "worker_pool.h"

namespace mavelo {
namespace {

// Four commands, one for each kind of outcome: text plus boolean arguments, a bounded integer, a
// handler that throws, and a null result. A fresh registry is built for each test, so an add in
// one test never reaches another.
CommandRegistry sample_registry() {
  CommandRegistry r;
  // With nom "Awa", poli true gives "Bonjour Awa" and poli false gives "Salut Awa"; the dispatch
  // test relies on the second.
  r.add("saluer", {{"nom", ArgType::Text}, {"poli", ArgType::Boolean}}, [](const CommandArgs& a) {
    return Json(std::string(a.boolean("poli") ? "Bonjour " : "Salut ") + a.text("nom"));
  });
  // The two numbers are inclusive bounds: 47820 passes, while 70000, -1 and the non-integer 1.5
  // are all refused.
  r.add("port", {{"port", ArgType::Integer, 0, 65535}},
        [](const CommandArgs& a) { return Json(a.integer("port")); });
  // The explicit Json return type is needed because a lambda with no return statement would deduce
  // void.
  r.add("echouer", {}, [](const CommandArgs&) -> Json {
    throw CommandFailure("Écriture fichier impossible : disque plein");
  });
  r.add("rien", {}, [](const CommandArgs&) { return Json(nullptr); });
  return r;
}

TEST(CommandRegistry, DispatchesToTheNamedCommand) {
  const auto r = sample_registry();
  const auto result = r.invoke("saluer", {{"nom", "Awa"}, {"poli", true}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, "Bonjour Awa");
  EXPECT_TRUE(r.invoke("rien", Json::object()).value.is_null());
  EXPECT_EQ(r.invoke("port", {{"port", 47820}}).value, 47820);
}

// The thrown text becomes the error word for word, and shell_error stays false, so a caller can
// tell a handler's failure from a refusal.
TEST(CommandRegistry, CommandFailureTextIsTheRejectionReason) {
  const auto result = sample_registry().invoke("echouer", Json::object());
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.shell_error);
  EXPECT_EQ(result.error, "Écriture fichier impossible : disque plein");
}

TEST(CommandRegistry, ShellRefusesUnknownNamesAndBadArguments) {
  const auto r = sample_registry();
  struct Case {
    const char* name;
    Json args;
    const char* mentions;
  };
  // Each case gives a fragment the error must contain, so every refusal names the argument or the
  // shape at fault.
  const std::vector<Case> cases{
      {"inconnue", Json::object(), "inconnue"},
      {"saluer", {{"poli", true}}, "nom"},                  // missing
      {"saluer", {{"nom", 3}, {"poli", true}}, "nom"},      // mistyped
      {"saluer", {{"nom", "A"}, {"poli", "oui"}}, "poli"},  // mistyped boolean
      {"saluer", Json::array(), "object"},                  // not an object
      {"port", {{"port", 70000}}, "port"},                  // out of range
      {"port", {{"port", -1}}, "port"},
      {"port", {{"port", 1.5}}, "port"},
  };
  for (const auto& c : cases) {
    const auto result = r.invoke(c.name, c.args);
    EXPECT_FALSE(result.ok) << c.name << c.args;
    EXPECT_TRUE(result.shell_error) << c.name << c.args;
    EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
  }
}

TEST(CommandRegistry, RegisteringANameTwiceIsRefused) {
  CommandRegistry r;
  r.add("a", {}, [](const CommandArgs&) { return Json(); });
  // A second handler under the same name is refused by throwing rather than by replacing the first
  // one.
  EXPECT_THROW(r.add("a", {}, [](const CommandArgs&) { return Json(); }), std::logic_error);
}

TEST(WorkerPool, RunsEveryJobOffTheCallingThread) {
  std::atomic<int> done{0};
  std::promise<void> all_done;
  std::promise<std::thread::id> where;
  WorkerPool pool(2);
  // This job records which thread ran it; the assertion at the end proves it was not the test's
  // thread.
  pool.submit([&] { where.set_value(std::this_thread::get_id()); });
  for (int i = 0; i < 50; ++i) {
    pool.submit([&] {
      // ++done returns the new value atomically, so exactly one job sees 50; a second set_value on
      // the same promise would throw.
      if (++done == 50) all_done.set_value();
    });
  }
  // The 20-second bound turns a lost job into a failure instead of a hang.
  ASSERT_EQ(all_done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(done.load(), 50);
  EXPECT_NE(where.get_future().get(), std::this_thread::get_id());
}

// Closing the window shuts the pool down: a job already running finishes, the queued
// ones never start (a download queued behind another must not begin after the close),
// and nothing submitted afterwards runs.
TEST(WorkerPool, ShutDownDropsWhatHasNotStarted) {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first_finished{false};
  std::atomic<int> later{0};
  WorkerPool pool(1);
  // With a single worker, this job blocks on released, so the three jobs after it stay queued.
  pool.submit([&] {
    started.set_value();
    released.wait();
    first_finished = true;
  });
  for (int i = 0; i < 3; ++i) pool.submit([&] { ++later; });
  // Waiting until the first job has started keeps stop from dropping it along with the queued
  // ones.
  started.get_future().wait();
  pool.stop();
  pool.submit([&] { ++later; });
  // The release comes only after stop and the late submit; first_finished then shows that
  // shut_down returns after the running job ends.
  release.set_value();
  pool.shut_down();
  EXPECT_TRUE(first_finished.load());
  EXPECT_EQ(later.load(), 0);
}

// Both windows run a page's call this way: refusals and immediate commands answer at once,
// a background command answers later from a worker, never both.
TEST(CommandDispatch, AnswersAtOnceOrLaterFromAWorker) {
  auto r = sample_registry();
  const auto caller = std::this_thread::get_id();
  // Background sends a valid call to the pool, while its arguments are still checked before
  // anything is queued.
  r.add(
      "lent", {{"n", ArgType::Integer}}, [](const CommandArgs& a) { return Json(a.integer("n")); },
      Execution::Background);
  WorkerPool pool(1);
  std::promise<std::pair<CommandResult, std::thread::id>> later;
  auto answer = [&later](const CommandResult& result) {
    later.set_value({result, std::this_thread::get_id()});
  };
  // Any call to this callback fails the test: refusals and immediate commands must answer only
  // through the returned value.
  const auto never = [](const CommandResult&) { ADD_FAILURE() << "answered twice"; };

  const auto now = dispatch_command(r, pool, "saluer", {{"nom", "Awa"}, {"poli", false}}, never);
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->value, "Salut Awa");
  for (const auto& [name, args] : {std::pair<const char*, Json>{"inconnue", Json::object()},
                                   {"port", {{"port", 70000}}},
                                   {"lent", {{"n", "sept"}}}}) {
    const auto refused = dispatch_command(r, pool, name, args, never);
    ASSERT_TRUE(refused.has_value()) << name;
    EXPECT_FALSE(refused->ok);
    EXPECT_TRUE(refused->shell_error) << name;
  }

  // An empty optional means the answer will come through the callback; the promise carries the
  // result and the thread that sent it.
  EXPECT_FALSE(dispatch_command(r, pool, "lent", {{"n", 7}}, answer).has_value());
  auto [result, thread] = later.get_future().get();
  EXPECT_EQ(result.value, 7);
  EXPECT_NE(thread, caller);
  pool.shut_down();
}

}  // namespace
}  // namespace mavelo
