// The rectangles a changed picture is sent to the display in: each run of
// neighbouring changed blocks of a row, continued down the rows below it in
// which the same run changed (a changed row mostly changes where the row
// above it did), and rectangles near each other joined where a request
// costs more than the unchanged pixels the joined one adds.
#pragma once

#include <vector>

#include "host/picture/frame_changes.h"

namespace host {

// Blocks [first, end) of rows [top, bottom).
struct BlockRect {
  int first = 0, end = 0, top = 0, bottom = 0;
  bool operator==(const BlockRect&) const = default;
};

class ChangeRects {
 public:
  // A new picture, from row 0.
  void begin();
  // The changed blocks of the next row.
  void addRow(BlockMask changed);
  // The rectangles, once the last row is added: together they cover every
  // changed block. Two near each other are one where the rectangle around
  // both covers at most `maxWaste` blocks (of one row each) more than they do.
  const std::vector<BlockRect>& end(int maxWaste = 0);

 private:
  void close(BlockRect r);
  void join(int maxWaste);

  int row_ = 0;
  BlockMask last_ = 0;                  // the row before's changes: the runs of the open rectangles
  std::vector<BlockRect> open_, next_;  // reaching the last row added, left to right
  std::vector<BlockRect> done_, joined_;
};

}  // namespace host
