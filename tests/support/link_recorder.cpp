/*
 * Keeps the text of each URL it is given, in order, and can install itself as a scope's opener for
 * outside links.
 */
#include "support/link_recorder.h"

#include "app/app_scope.h"
#include "content/core/external_links.h"

namespace tavrin::test {

void LinkRecorder::record(const QUrl &url) {
    m_opened.append(url.toString());
    emit openedLinksChanged();
}

void LinkRecorder::clearOpenedLinks() {
    m_opened.clear();
    emit openedLinksChanged();
}

void LinkRecorder::recordLinksOf(AppScope &scope) {
    // The handler ignores the launch mode and always returns true after recording.
    scope.provide(new ExternalLinks([this](const QUrl &url, UrlLaunchMode) {
        record(url);
        return true;
    }));
}

} // namespace tavrin::test
