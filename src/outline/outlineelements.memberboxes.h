#pragma once
// A composite's point box takes each member's box from the member glyph's
// outline at the composite's layer. Writing every glyph of a font asks for
// the same member boxes again and again (a base letter under each of its
// accented forms), so a scope can keep them: while a TMemberBoxScope lives
// on a thread, the box a member glyph gives at a layer is worked out once.
//
// The caller keeps every outline of the font unchanged while the scope lives
// (an export's private copy while its glyph records are written); a box kept
// from before a change would be the old one.
#include <memory>

namespace qm {

class TMemberPointBoxes;

class TMemberBoxScope {
 public:
  // A scope inside another on the same thread uses the outer one's boxes.
  TMemberBoxScope();
  ~TMemberBoxScope();
  TMemberBoxScope(const TMemberBoxScope&) = delete;
  TMemberBoxScope& operator=(const TMemberBoxScope&) = delete;

 private:
  std::unique_ptr<TMemberPointBoxes> fBoxes;
};

}  // namespace qm
