// Anchors the support library so that it exists before any helper is added.
