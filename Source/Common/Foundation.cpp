// Anchors the foundation library while it has few modules of its own.
