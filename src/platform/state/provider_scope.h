#pragma once

// The one provider scope of the process: it owns every provider and service object and hands
// them to whoever asks by type (QML singletons, views, tests). It is the only process-wide
// mutable state of the application.

#include <QObject>
#include <typeindex>
#include <unordered_map>

namespace tavrin {

class ProviderScope : public QObject {
    Q_OBJECT

public:
    explicit ProviderScope(QObject *parent = nullptr);
    ~ProviderScope() override;

    // The scope alive now, or none before main made it / after it ended.
    static ProviderScope *current() noexcept;

    template <typename T> T *get() const {
        const auto it = m_objects.find(std::type_index(typeid(T)));
        return it == m_objects.end() ? nullptr : static_cast<T *>(it->second);
    }

    // Registers an object under its type. The scope takes ownership (Qt parent) unless the
    // object already has a parent.
    template <typename T> T *provide(T *object) {
        if (!object->parent()) {
            object->setParent(this);
        }
        m_objects[std::type_index(typeid(T))] = object;
        return object;
    }

private:
    std::unordered_map<std::type_index, QObject *> m_objects;
};

} // namespace tavrin
