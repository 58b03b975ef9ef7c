#pragma once

// Which page of the PDF viewer's column counts as the current one.

namespace tavrin {

// The column of pages as laid out: every cell has the first page's height, `spacing` apart,
// after a margin of `topMargin`.
struct PageColumn {
    int pageCount = 0;
    double cellHeight = 0;
    double spacing = 0;
    double topMargin = 0;
    double bottomMargin = 0;
};

// The 1-based page most in view when the view of `viewHeight` shows the column from `contentY`
// (the scroll origin is at -topMargin). Pages shown equally much (several whole pages in a tall
// view) are told apart by a line that moves from the view's top to its bottom as the column is
// scrolled from start to end: so the last page is current at the end in every view size.
int pageMostInView(const PageColumn &column, double contentY, double viewHeight);

} // namespace tavrin
