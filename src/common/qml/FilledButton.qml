import Tavrin.Theme

// The main action of a screen: primary container, "on primary" label.
ButtonBase {
    containerColor: Theme.primary
    contentColor: Theme.onPrimary
}
