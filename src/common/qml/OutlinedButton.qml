import Tavrin.Theme

// An alternative action beside a filled one: outline, primary label.
ButtonBase {
    contentColor: Theme.primary
    outlineColor: Theme.outline
}
