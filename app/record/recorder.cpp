/*
 * Appends the lines of each observed input to an AtomicFile, which is closed and put in place by
 * finish(). Once there is a file, both constructors go through start(), which writes the header
 * before it observes, so the header precedes any input. A failed open, header or append sets
 * failed_, is reported, and leaves the recorder unobserved.
 */
#include "app/record/recorder.h"

#include "script/text.h"

namespace sorori {

// openError_ is declared before file_, so it is already constructed when open() writes into it
// here.
Recorder::Recorder(rt::Runtime& runtime, Options options, Report report)
    : runtime_(runtime),
      options_(std::move(options)),
      report_(std::move(report)),
      lines_(runtime.now()),
      file_(AtomicFile::open(options_.path, options_.force, openError_)) {
  if (!file_) {
    failed_ = true;
    report_(openError_ + "; the game goes on without recording");
    return;
  }
  start();
}

Recorder::Recorder(rt::Runtime& runtime, AtomicFile file, Options options, Report report)
    : runtime_(runtime),
      options_(std::move(options)),
      report_(std::move(report)),
      lines_(runtime.now()),
      file_(std::move(file)) {
  start();
}

void Recorder::start() {
  const rt::Form* first = runtime_.currentForm();
  if (!file_->append(ScenarioLines::header(options_.version, options_.date, first ? first->name() : "(none)"))) {
    failed(file_->error());
    return;
  }
  runtime_.observe(*this);
}

Recorder::~Recorder() { finish(); }

void Recorder::finish() {
  if (finished_) return;
  finished_ = true;
  runtime_.unobserve(*this);
  // After a failure the report is already made and the file, if there was one, already finished.
  if (!file_ || failed_) return;
  if (!file_->finish()) {
    failed_ = true;
    report_(file_->error());
  }
}

void Recorder::input(const rt::Input& input) {
  if (failed_ || finished_) return;
  if (!file_->append(lines_.lines(input))) failed(file_->error());
}

void Recorder::failed(const std::string& why) {
  failed_ = true;
  runtime_.unobserve(*this);
  // What was written is kept under the file's own name where that can be done.
  std::string line = why;
  // placed() tells whether the part written got its name: a file written directly is not placed
  // after a failure.
  file_->finish();
  if (file_->placed()) {
    line += "; the recording ends at " + std::to_string(lines_.last()) + " ms and is kept as " + scenario::shownName(options_.path);
  } else if (file_->error() != why) {
    line += "; " + file_->error();
  }
  report_(line + "; the game goes on without recording");
}

std::string Recorder::utcNow() { return sorori::utcNow(); }

}  // namespace sorori
