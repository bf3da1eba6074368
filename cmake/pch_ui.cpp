// Anchor for the precompiled header shared by the Qt Quick targets.
