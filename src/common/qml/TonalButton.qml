import Tavrin.Theme

// A secondary action that still needs weight: secondary container and its "on" colour.
ButtonBase {
    containerColor: Theme.secondaryContainer
    contentColor: Theme.onSecondaryContainer
}
