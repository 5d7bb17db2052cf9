// Keeps the foundation library non-empty whichever modules a build selects.
