#pragma once

// Watch { target: someProvider } keeps a provider watched for as long as the element lives,
// so that auto-dispose providers stay alive while a view shows them.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class ProviderBase;

class Watch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit Watch(QObject *parent = nullptr);
    ~Watch() override;

    QObject *target() const;
    void setTarget(QObject *target);

signals:
    void targetChanged();

private:
    QPointer<ProviderBase> m_target;
};

} // namespace tavrin
