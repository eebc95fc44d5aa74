// The rectangles a changed picture is sent to the display in: each run of
// neighbouring changed blocks of a row, continued down the rows below it in
// which the same run changed. They cover the changed blocks and nothing
// else, in few requests: a changed row mostly changes where the row above
// it did.
#pragma once

#include <vector>

#include "host/frame_changes.h"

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
  // The rectangles, once the last row is added.
  const std::vector<BlockRect>& end();

 private:
  void close(BlockRect r);

  int row_ = 0;
  BlockMask last_ = 0;                  // the row before's changes: the runs of the open rectangles
  std::vector<BlockRect> open_, next_;  // reaching the last row added, left to right
  std::vector<BlockRect> done_;
};

}  // namespace host
