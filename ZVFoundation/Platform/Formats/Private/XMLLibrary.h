#pragma once

namespace zv {

/// Stands around every use of libxml2 that touches its global state: parsing, writing, and freeing
/// a document. The first one sets the library up, which is not safe on several threads at once.
///
/// libxml2 tears that state down when the process exits. Exiting therefore waits for the uses that
/// are under way, and a thread that begins another one stops there for good.
class XMLLibraryUse {
 public:
  XMLLibraryUse();
  XMLLibraryUse(const XMLLibraryUse&) = delete;
  XMLLibraryUse& operator=(const XMLLibraryUse&) = delete;
  ~XMLLibraryUse();
};

}  // namespace zv
