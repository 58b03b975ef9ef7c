import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.ContentCore

// "/settings": the account, the theme and accent, the web-archive and AI switches, and the door to
// every tool. The screen holds no state of its own: what it shows comes from the providers, and
// each tile hands its action to the feature that owns it.
Page {
    id: root

    property var page: ({})
    // Given by the page table: the shortcut list dialog, and the panel of a tool not built yet.
    property var openShortcutsHelp: function () {}
    property var openPlaceholderPanel: function (title) {}
    // Starts the refresh of missing previews (it lives with the cards).
    property var refreshPreviews: null
    readonly property alias settings: settingsState
    readonly property alias tools: toolActions

    objectName: "settingsScreen"
    background: Rectangle { color: Theme.background }

    SettingsScreenState {
        id: settingsState
        onLogoutConfirmationRequested: (title, text, cancelText, confirmText) => {
            Dialogs.openDialog(logoutDialog, { title: title, text: text, cancelText: cancelText,
                                               confirmText: confirmText },
                               function (result) { settingsState.answerLogout(result === true) })
        }
        onLoggedOut: AppRouter.go("/login")
    }

    SettingsToolActions {
        id: toolActions
        screen: root
        notBuilt: function (title) { root.openPlaceholderPanel(title) }
        refreshPreviews: root.refreshPreviews
    }

    Component { id: logoutDialog; ConfirmDialog { objectName: "logoutDialog" } }

    header: AppBar { title: "Настройки"; scrolled: !flick.atYBeginning }

    Flickable {
        id: flick
        objectName: "settingsList"
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(flick.width - 32, 720)
            x: (flick.width - width) / 2
            y: 8
            spacing: 0

            // The account.
            SurfaceCard {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: account.implicitHeight + 2 * padding

                RowLayout {
                    id: account
                    anchors.fill: parent
                    anchors.margins: parent.padding
                    spacing: 16

                    Rectangle {
                        width: 48
                        height: 48
                        radius: 24
                        color: Theme.primaryContainer
                        Text {
                            objectName: "avatarLetter"
                            anchors.centerIn: parent
                            text: settingsState.avatarLetter
                            textFormat: Text.PlainText
                            font.pointSize: 22
                            font.weight: Font.DemiBold
                            color: Theme.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "accountName"
                            Layout.fillWidth: true
                            text: settingsState.displayName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.titleMedium
                            color: Theme.onSurface
                        }
                        Text {
                            objectName: "accountEmail"
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: settingsState.email
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.bodyMedium
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }

            SettingsSectionHeader { title: "Внешний вид" }
            SurfaceCard {
                Layout.fillWidth: true
                implicitHeight: appearance.implicitHeight + 2 * padding

                ColumnLayout {
                    id: appearance
                    anchors.fill: parent
                    anchors.margins: parent.padding
                    spacing: 12

                    Text {
                        text: "Тема"
                        textFormat: Text.PlainText
                        font: Theme.bodyLarge
                        color: Theme.onSurface
                    }
                    SegmentedButtons {
                        objectName: "themeSegments"
                        Layout.fillWidth: true
                        segments: [
                            { value: ThemeMode.System, label: "Система" },
                            { value: ThemeMode.Light, label: "Светлая" },
                            { value: ThemeMode.Dark, label: "Тёмная" },
                        ]
                        value: Theme.themeMode.mode
                        onChosen: (mode) => Theme.themeMode.setThemeMode(mode)
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        height: 1
                        color: Theme.divider
                    }
                    Text {
                        text: "Акцентный цвет"
                        textFormat: Text.PlainText
                        font: Theme.bodyLarge
                        color: Theme.onSurface
                    }
                    AccentColorPicker {
                        objectName: "accentPicker"
                        Layout.fillWidth: true
                        onChosen: (index) => Theme.accent.setAccentIndex(index)
                    }
                }
            }

            SettingsSectionHeader { title: "Автоматизация" }
            SurfaceCard {
                Layout.fillWidth: true
                implicitHeight: automationColumn.implicitHeight

                ColumnLayout {
                    id: automationColumn
                    width: parent.width
                    spacing: 0
                    SettingsTile {
                        objectName: "autoTagsTile"
                        leadingIconName: "sell"
                        headline: "Авто-теги"
                        supportingText: "Автоматически проставлять теги по домену, URL или заголовку"
                        chevron: true
                        onClicked: AppRouter.go("/settings/auto-tags")
                    }
                }
            }

            SettingsSectionHeader { title: "Инструменты" }
            SurfaceCard {
                Layout.fillWidth: true
                implicitHeight: toolsColumn.implicitHeight

                ColumnLayout {
                    id: toolsColumn
                    width: parent.width
                    spacing: 0
                    SettingsSwitchTile {
                        objectName: "archiveTile"
                        leadingIconName: "archive"
                        headline: "Веб-архив"
                        supportingText: "Сохранять копию страницы при добавлении (для офлайна и поиска)"
                        value: settingsState.archiveOnSave
                        onSwitched: (on) => settingsState.archiveOnSave = on
                    }
                    SettingsTile {
                        objectName: "linkCheckTile"
                        divided: true
                        leadingIconName: "link_off"
                        headline: "Проверка ссылок"
                        supportingText: "Найти битые и недоступные ссылки"
                        chevron: true
                        onClicked: AppRouter.go("/broken-links")
                    }
                    SettingsTile {
                        objectName: "statisticsTile"
                        divided: true
                        leadingIconName: "insights"
                        headline: "Статистика"
                        supportingText: "Карточки, домены, теги, активность"
                        chevron: true
                        onClicked: AppRouter.go("/stats")
                    }
                    SettingsTile {
                        objectName: "duplicatesTile"
                        divided: true
                        leadingIconName: "cleaning_services"
                        headline: "Уборка дубликатов"
                        supportingText: "Найти карточки с одинаковыми ссылками"
                        chevron: true
                        onClicked: AppRouter.go("/duplicates")
                    }
                }
            }

            SettingsSectionHeader { title: "AI" }
            SurfaceCard {
                Layout.fillWidth: true
                implicitHeight: aiColumn.implicitHeight

                ColumnLayout {
                    id: aiColumn
                    width: parent.width
                    spacing: 0
                    SettingsSwitchTile {
                        objectName: "aiTile"
                        leadingIconName: "auto_awesome"
                        headline: "AI"
                        supportingText: "Кнопки «Нейроописание» и «Нейротеги» в карточке"
                        value: settingsState.aiEnabled
                        onSwitched: (on) => settingsState.aiEnabled = on
                    }
                }
            }

            SettingsSectionHeader { title: "Данные" }
            SurfaceCard {
                Layout.fillWidth: true
                implicitHeight: dataColumn.implicitHeight

                ColumnLayout {
                    id: dataColumn
                    width: parent.width
                    spacing: 0
                    SettingsTile {
                        objectName: "importTile"
                        leadingIconName: "file_upload"
                        headline: "Импорт закладок"
                        supportingText: "HTML, CSV или JSON"
                        onClicked: toolActions.importBookmarks()
                    }
                    SettingsTile {
                        objectName: "exportTile"
                        divided: true
                        leadingIconName: "file_download"
                        headline: "Экспорт закладок"
                        supportingText: "Сохранить как HTML, CSV или JSON"
                        onClicked: toolActions.exportBookmarks()
                    }
                    SettingsTile {
                        objectName: "chatImportTile"
                        divided: true
                        leadingIconName: "forum"
                        headline: "Импорт чата Telegram"
                        supportingText: "HTML-экспорт чата → карточки"
                        onClicked: toolActions.importChatExport()
                    }
                    SettingsTile {
                        objectName: "previewRefreshTile"
                        divided: true
                        leadingIconName: "auto_fix_high"
                        headline: "Обновить превью карточек"
                        supportingText: "Подтянуть заголовки, обложки и иконки сайтов"
                        onClicked: toolActions.refreshMissingPreviews()
                    }
                }
            }

            SettingsSectionHeader { title: "Справка" }
            SurfaceCard {
                Layout.fillWidth: true
                implicitHeight: helpColumn.implicitHeight

                ColumnLayout {
                    id: helpColumn
                    width: parent.width
                    spacing: 0
                    SettingsTile {
                        objectName: "shortcutsTile"
                        leadingIconName: "keyboard"
                        headline: "Горячие клавиши"
                        supportingText: "Список всех сочетаний"
                        chevron: true
                        onClicked: root.openShortcutsHelp()
                    }
                }
            }

            SettingsSectionHeader { title: "О приложении" }
            SurfaceCard {
                Layout.fillWidth: true
                implicitHeight: aboutColumn.implicitHeight

                ColumnLayout {
                    id: aboutColumn
                    width: parent.width
                    spacing: 0
                    SettingsTile {
                        objectName: "appTile"
                        compact: true
                        leadingIconName: "info"
                        headline: "Приложение"
                        supportingText: "Tavrin"
                    }
                    SettingsTile {
                        objectName: "siteTile"
                        compact: true
                        divided: true
                        visible: settingsState.siteHost !== ""
                        leadingIconName: "language"
                        headline: "Сайт"
                        supportingText: settingsState.siteHost
                        outsideLink: true
                        onClicked: settingsState.openSite()
                    }
                    SettingsTile {
                        objectName: "versionTile"
                        compact: true
                        divided: true
                        leadingIconName: "tag"
                        headline: "Версия"
                        supportingText: settingsState.versionText
                    }
                    SettingsTile {
                        objectName: "updateTile"
                        compact: true
                        divided: true
                        leadingIconName: "system_update"
                        headline: "Проверить обновления"
                        onClicked: toolActions.checkForUpdates()
                    }
                }
            }

            OutlinedButton {
                objectName: "logoutButton"
                Layout.fillWidth: true
                Layout.topMargin: 24
                implicitHeight: 48
                iconName: "logout"
                text: "Выйти"
                contentColor: Theme.error
                outlineColor: Theme.error
                enabled: !settingsState.confirmingLogout
                onClicked: settingsState.logout()
            }
        }
    }
}
