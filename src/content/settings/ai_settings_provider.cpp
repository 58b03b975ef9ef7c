/*
 * Keeps the AI settings in memory and rebuilds the service client from them. The notifier starts
 * from the build's default endpoint, then loads the three stored keys asynchronously and publishes
 * the result through setValue, which emits changed only on a real difference. The client provider
 * listens to that signal and builds a fresh immutable client each time, so holders of an older
 * shared pointer keep using theirs.
 */
#include "content/settings/ai_settings_provider.h"

#include "platform/preferences.h"

#include <QPointer>

namespace tavrin {

AiSettingsNotifier::AiSettingsNotifier(Preferences &preferences, QString defaultEndpoint, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_preferences(preferences)
    , m_defaultEndpoint(std::move(defaultEndpoint)) {
    m_value.endpoint = m_defaultEndpoint;
    // Started and not awaited: the constructor returns with the defaults, and the loaded values
    // arrive later through setValue.
    loadAiSettings();
}

void AiSettingsNotifier::setValue(AiSettings value) {
    if (value == m_value) {
        return;
    }
    m_value = std::move(value);
    emit changed();
}

QCoro::Task<> AiSettingsNotifier::loadAiSettings() {
    // The object may be destroyed while the reads are pending; the guard is checked once after all
    // three awaits, before any member is touched.
    QPointer<AiSettingsNotifier> self(this);
    Preferences &preferences = m_preferences;
    const std::optional<bool> enabled = co_await preferences.readBool(QLatin1String(kAiEnabledKey));
    const std::optional<QString> endpoint = co_await preferences.readString(QLatin1String(kAiEndpointKey));
    const std::optional<QString> model = co_await preferences.readString(QLatin1String(kAiModelKey));
    if (!self) {
        co_return;
    }
    AiSettings loaded;
    // Each missing key falls back on its own: with no stored keys at all the result equals the
    // constructor's defaults, so setValue emits nothing.
    loaded.enabled = enabled.value_or(true);
    loaded.endpoint = endpoint.value_or(m_defaultEndpoint);
    loaded.model = model.value_or(QString::fromLatin1(kDefaultAiModel));
    setValue(std::move(loaded));
}

QCoro::Task<bool> AiSettingsNotifier::setAiEnabled(bool enabled) {
    AiSettings next = m_value;
    next.enabled = enabled;
    setValue(std::move(next));
    Preferences &preferences = m_preferences;
    const bool stored = co_await preferences.writeBool(QLatin1String(kAiEnabledKey), enabled);
    co_return stored;
}

void AiSettingsNotifier::invalidate() {
    loadAiSettings();
}

AiClientProvider::AiClientProvider(AiSettingsNotifier &settings, QString serviceToken,
                                   UserAccessToken userAccessToken, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_settings(settings)
    , m_serviceToken(std::move(serviceToken))
    , m_userAccessToken(std::move(userAccessToken)) {
    rebuild();
    connect(&m_settings, &ProviderBase::changed, this, &AiClientProvider::rebuild);
}

void AiClientProvider::rebuild() {
    const AiSettings &settings = m_settings.value();
    AiClientOptions options;
    options.baseUrl = settings.endpoint;
    options.model = settings.model;
    options.serviceToken = m_serviceToken;
    options.userAccessToken = m_userAccessToken;
    // Requests in flight keep the old client's connection; dropping it here strands none.
    m_client = std::make_shared<const AiClient>(std::move(options));
    emit changed();
}

void AiClientProvider::invalidate() {
    m_client.reset();
    rebuild();
}

} // namespace tavrin
