/*
 * Runs fn on a pthread with the requested stack size and joins it before returning, so fn and the
 * Job on this stack outlive the thread. An exception escaping fn is caught on the thread, stored
 * in the Job and rethrown here after the join.
 */
#include <pthread.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "thread_stack.h"

namespace mavelo::platform {

namespace {

struct Job {
  const std::function<void()>* fn;
  std::exception_ptr error;
};

void* run_job(void* arg) {
  auto* job = static_cast<Job*>(arg);
  try {
    (*job->fn)();
  } catch (...) {
    job->error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& fn) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) throw std::runtime_error("pthread_attr_init");
  // A refused size, such as one below PTHREAD_STACK_MIN, skips creation and is reported through
  // the same error path.
  const int set = pthread_attr_setstacksize(&attr, stack_bytes);
  Job job{&fn, nullptr};
  pthread_t thread{};
  const int created = set == 0 ? pthread_create(&thread, &attr, run_job, &job) : set;
  // The attributes are destroyed whether or not creation succeeded, before any throw.
  pthread_attr_destroy(&attr);
  if (created != 0) {
    throw std::runtime_error(std::string("création du fil de démarrage impossible : ") +
                             std::strerror(created));  // NOLINT(concurrency-mt-unsafe)
  }
  pthread_join(thread, nullptr);
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace mavelo::platform
