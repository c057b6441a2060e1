// Replaced by the level sources.
