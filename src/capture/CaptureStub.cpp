// Replaced by the capture engine sources.
