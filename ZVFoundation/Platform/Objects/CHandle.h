#pragma once

#include <memory>

namespace zv {

template <auto Free>
struct CDeleter {
  template <class T>
  void operator()(T* pointer) const {
    Free(pointer);
  }
};

/// Owns what a C library hands out: `CHandle<CURL, curl_easy_cleanup> easy(curl_easy_init());`
template <class T, auto Free>
using CHandle = std::unique_ptr<T, CDeleter<Free>>;

}  // namespace zv
