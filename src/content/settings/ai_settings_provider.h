#pragma once

// The AI settings: whether the AI features are on (`ai_enabled`, the settings screen's switch)
// and which text-generation service and model they use (`ai_endpoint`, `ai_model`: no editor; a
// user with a service of their own writes them into the preference file). The notifier starts
// with the defaults and reads the store at once without waiting; until then views see AI on.
//
// The AI client provider builds the service client from the current settings and builds it anew
// whenever they change.

#include "platform/state/provider.h"
#include "services/ai/ai_client.h"
#include "services/ai/ai_service_config.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace tavrin {

class Preferences;

inline constexpr auto kAiEnabledKey = "ai_enabled";
inline constexpr auto kAiEndpointKey = "ai_endpoint";
inline constexpr auto kAiModelKey = "ai_model";
inline constexpr auto kDefaultAiModel = "qwen2.5:1.5b";

struct AiSettings {
    bool enabled = true;
    QString endpoint;
    QString model = QString::fromLatin1(kDefaultAiModel);

    bool operator==(const AiSettings &) const = default;
};

class AiSettingsNotifier : public ProviderBase {
    Q_OBJECT

public:
    // `defaultEndpoint`: the service base URL of the build configuration.
    AiSettingsNotifier(Preferences &preferences, QString defaultEndpoint, QObject *parent = nullptr);

    const AiSettings &value() const noexcept { return m_value; }

    // Replaces the state with what the store holds (defaults for missing keys).
    QCoro::Task<> loadAiSettings();
    // The new state first, then the store; false when the store could not be written (the state
    // stays changed for this run).
    QCoro::Task<bool> setAiEnabled(bool enabled);

    void invalidate() override;

protected:
    void dispose() override {}

private:
    void setValue(AiSettings value);

    Preferences &m_preferences;
    QString m_defaultEndpoint;
    AiSettings m_value;
};

class AiClientProvider : public ProviderBase {
    Q_OBJECT

public:
    AiClientProvider(AiSettingsNotifier &settings, QString serviceToken, UserAccessToken userAccessToken,
                     QObject *parent = nullptr);

    // The client of the current settings; callers keep their copy for as long as they use it.
    std::shared_ptr<const AiClient> client() const { return m_client; }

    void invalidate() override;

protected:
    void dispose() override {}

private:
    void rebuild();

    AiSettingsNotifier &m_settings;
    QString m_serviceToken;
    UserAccessToken m_userAccessToken;
    std::shared_ptr<const AiClient> m_client;
};

} // namespace tavrin
