/*
 * Runs a job on a new thread with a chosen stack size and waits for it to end, so the caller
 * blocks throughout and the job may use the caller's locals.
 */
#include "platform/stack_thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <string>

namespace kestry::platform {
namespace {

struct Job {
  std::function<void()> run;
  std::string name;
};

void* thread_main(void* arg) {
  // Linux limits a thread name to 15 characters plus the NUL and refuses longer ones, hence the
  // cut below.
  std::unique_ptr<Job> job(static_cast<Job*>(arg));
  ::pthread_setname_np(::pthread_self(), job->name.substr(0, 15).c_str());
  job->run();
  return nullptr;
}

}  // namespace

Status run_on_thread_with_stack(std::size_t stack_bytes, const char* name,
                                std::function<void()> job) {
  pthread_attr_t attr;
  if (int rc = ::pthread_attr_init(&attr); rc != 0) return fail(std::strerror(rc));
  int rc = ::pthread_attr_setstacksize(&attr, stack_bytes);
  auto owned = std::make_unique<Job>(Job{std::move(job), name});
  pthread_t thread{};
  if (rc == 0) rc = ::pthread_create(&thread, &attr, thread_main, owned.get());
  ::pthread_attr_destroy(&attr);
  // A refused stack size arrives here too, with no thread created. The job is then still owned
  // here and freed on return.
  if (rc != 0) return fail(std::strerror(rc));
  (void)owned.release();  // the thread owns the job now
  ::pthread_join(thread, nullptr);
  return {};
}

}  // namespace kestry::platform
