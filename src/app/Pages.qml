pragma Singleton
import QtQuick

// The view of each screen of the route table. Screens that are not built yet show a titled
// placeholder page.
QtObject {
    property Component login: Component { LoginScreen {} }
    property Component register: Component { RegisterScreen {} }
    property Component menu: Component { MenuScreen {} }
    property Component placeholder: Component { PlaceholderPage {} }

    function componentFor(screen) {
        switch (screen) {
        case "login": return login
        case "register": return register
        case "menu": return menu
        default: return placeholder
        }
    }
}
