// Replaced by the equiv sources.
