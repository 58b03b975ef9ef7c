/*
 * Picks the current page from the scroll position. The page showing the most pixels wins. Pages
 * within half a pixel of each other go to the one nearest a line that slides down the view as
 * scrolling progresses.
 */
#include "content/core/pdf_page_in_view.h"

#include <algorithm>
#include <cmath>

namespace tavrin {

int pageMostInView(const PageColumn &column, double contentY, double viewHeight) {
    if (column.pageCount <= 0 || column.cellHeight <= 0 || viewHeight <= 0) {
        return 1;
    }
    const double stride = column.cellHeight + column.spacing;
    const double columnHeight = column.pageCount * stride - column.spacing;
    const double start = -column.topMargin;
    const double end = columnHeight + column.bottomMargin - viewHeight;
    // Example: 5 cells of 100 with spacing 10, no margins, a view of 250. The stride is 110, the
    // column 540 and the end 290. At contentY 290 progress is 1 and the line sits at 540. Pages 4
    // and 5 both show 100 px, and page 5, at distance 0, wins.
    const double progress = end > start ? std::clamp((contentY - start) / (end - start), 0.0, 1.0) : 0.0;
    const double line = contentY + progress * viewHeight;
    const double viewBottom = contentY + viewHeight;

    // Only the pages that touch the view are looked at.
    const int first = std::clamp(static_cast<int>(std::floor(contentY / stride)), 0, column.pageCount - 1);
    const int last = std::clamp(static_cast<int>(std::floor(viewBottom / stride)), 0, column.pageCount - 1);
    constexpr double sameShare = 0.5; // px: equal within rounding
    int best = first;
    double bestShown = -1;
    double bestDistance = 0;
    for (int page = first; page <= last; ++page) {
        const double top = page * stride;
        const double bottom = top + column.cellHeight;
        const double shown = std::max(0.0, std::min(bottom, viewBottom) - std::max(top, contentY));
        const double distance = line < top ? top - line : (line > bottom ? line - bottom : 0.0);
        if (shown > bestShown + sameShare ||
            (std::abs(shown - bestShown) <= sameShare && distance < bestDistance)) {
            best = page;
            bestShown = shown;
            bestDistance = distance;
        }
    }
    return best + 1;
}

} // namespace tavrin
