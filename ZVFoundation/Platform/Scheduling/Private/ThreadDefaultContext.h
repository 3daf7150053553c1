#pragma once

#include <glib.h>

namespace zv {

/// For as long as it lives, work that this thread starts through GIO reports back on `context`.
/// No other thread may be running that context.
class ThreadDefaultContext {
 public:
  explicit ThreadDefaultContext(GMainContext* context) : _context(context) {
    g_main_context_push_thread_default(_context);
  }
  ThreadDefaultContext(const ThreadDefaultContext&) = delete;
  ThreadDefaultContext& operator=(const ThreadDefaultContext&) = delete;
  ~ThreadDefaultContext() { g_main_context_pop_thread_default(_context); }

 private:
  GMainContext* _context;
};

}  // namespace zv
