#include "page_tree.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace edorix::twp {

namespace {

// A node of the page tree, as QPDF tells one from a page.
bool isNode(QPDFObjectHandle& object) { return object.isDictionary() && object.hasKey("/Kids"); }

// Where QPDF starts its walk: the catalog's /Pages, or, as some files point that at a page,
// the topmost /Parent above it. A /Parent that leads round in a circle ends the climb.
QPDFObjectHandle topOfPageTree(QPDF& pdf) {
  QPDFObjectHandle top = pdf.getRoot().getKey("/Pages");
  std::set<QPDFObjGen> climbed;
  while (top.isDictionary() && top.hasKey("/Parent")) {
    if (top.isIndirect() && !climbed.insert(top.getObjGen()).second) break;
    top = top.getKey("/Parent");
  }
  return top;
}

// A node on the way down: its object number and that of its /Kids (of either that has one:
// an object written inside another has none), its kids, the next one to look at, and the
// most levels found so far from it down (itself counted).
struct Step {
  QPDFObjGen id;
  QPDFObjGen kidsId;
  QPDFObjectHandle kids;
  int next = 0;
  int levels = 1;
};

}  // namespace

int pageTreeDepth(QPDF& pdf, int limit) {
  QPDFObjectHandle top = topOfPageTree(pdf);
  if (!isNode(top)) return 0;
  // The levels from each node whose kids have all been looked at down to its deepest
  // node, by the node's object number and by that of its /Kids, which several nodes may
  // share. A node met again, or one with the /Kids of a node met before, counts with these
  // instead of being walked again: the walk looks at each list of kids once, however the
  // file shares them, so that its cost stays within the objects the file holds, and what
  // it finds is the longest way down, whichever way QPDF takes.
  std::map<QPDFObjGen, int> walked;
  // The nodes on the way down from the top, and the object numbers of them and of their
  // /Kids: a kid that is one of them, or has the /Kids of one, makes a loop, which QPDF
  // refuses the file for when it meets it, so the walk does not follow it.
  std::vector<Step> path;
  std::set<QPDFObjGen> onPath;
  // Never more than `limit`: the walk ends before the way down gets deeper.
  const auto pathLevels = [&path] { return static_cast<int>(path.size()); };
  for (QPDFObjectHandle node = top;;) {
    if (node.isInitialized()) {
      Step step{node.getObjGen(), {}, node.getKey("/Kids")};
      step.kidsId = step.kids.getObjGen();
      for (const QPDFObjGen& id : {step.id, step.kidsId}) {
        if (id.isIndirect()) onPath.insert(id);
      }
      path.push_back(std::move(step));
      node = {};
    }
    Step& step = path.back();
    if (step.kids.isArray() && step.next < step.kids.getArrayNItems()) {
      QPDFObjectHandle kid = step.kids.getArrayItem(step.next++);
      if (!isNode(kid)) continue;
      int known = 0;
      for (const QPDFObjGen& id : {kid.getObjGen(), kid.getKey("/Kids").getObjGen()}) {
        if (!id.isIndirect()) continue;
        if (onPath.count(id) != 0) known = -1;
        if (const auto found = walked.find(id); found != walked.end() && known == 0) {
          known = found->second;
        }
      }
      if (known < 0) continue;
      if (known > 0) {
        step.levels = std::max(step.levels, known + 1);
        if (pathLevels() - 1 + step.levels > limit) return limit + 1;
        continue;
      }
      // The way down is as deep as the bound already: one more level is too many.
      if (pathLevels() >= limit) return limit + 1;
      node = kid;
      continue;
    }
    const Step done = std::move(path.back());
    path.pop_back();
    for (const QPDFObjGen& id : {done.id, done.kidsId}) {
      if (!id.isIndirect()) continue;
      onPath.erase(id);
      walked[id] = done.levels;
    }
    if (path.empty()) return std::min(done.levels, limit + 1);
    path.back().levels = std::max(path.back().levels, done.levels + 1);
  }
}

}  // namespace edorix::twp
