// Replaced by the pack sources.
