// Replaced by the image sources.
