import Tavrin.Theme

// The lowest-emphasis action (dialog buttons, links in forms): primary label, no container.
ButtonBase {
    contentColor: Theme.primary
    leftPadding: iconName !== "" ? 12 : 12
    rightPadding: iconName !== "" ? 16 : 12
}
