#pragma once
// The part of the PDF reader that talks to qpdf. It includes nothing of the
// program but the standard library, so it can be compiled as C++17: qpdf 11's
// headers do not compile as C++20 with clang and libstdc++ 12.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace qm {

// A structure qpdf cannot read, a page tree that refers to itself or goes
// too deep, stream data past the cap or damaged.
class EPdfPageReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPdfFirstPage {
  // qpdf opened the document and it is encrypted: nothing else is read.
  bool Encrypted = false;
  bool HasBox = false;
  // Left, bottom, right, top.
  double Box[4] = {0, 0, 0, 0};
  std::string Contents;
  std::string Illustrator;
};

// Reads the first page of the PDF in aData: its box, inherited through a page
// tree of at most aMaxDepth levels, its decoded contents and Illustrator's
// private data, each stream decoded to at most aCap bytes.
TPdfFirstPage ReadPdfFirstPage(const char* aData, size_t aSize, int64_t aCap, int aMaxDepth);

}  // namespace qm
