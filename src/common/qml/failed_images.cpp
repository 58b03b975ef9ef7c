#include "common/qml/failed_images.h"

namespace tavrin {

void FailedImages::remember(const QUrl &url) {
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        return;
    }
    if (m_failed.size() >= maximumRemembered) {
        m_failed.clear(); // the oldest are not known apart; starting over costs a few look-ups
    }
    m_failed.insert(key(url));
}

} // namespace tavrin
