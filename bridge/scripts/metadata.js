// Which window and web view this document lives in.
Object.defineProperty(window.__tessikBridge, "metadata", {
  value: {
    currentWindow: { label: __TESSIK_WINDOW_LABEL__ },
    currentWebview: { label: __TESSIK_WEBVIEW_LABEL__ },
  },
});
