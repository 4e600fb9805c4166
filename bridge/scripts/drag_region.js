// Lets page elements marked with data-tessik-drag-region move the window, and
// a double click on them maximise or restore it. Controls inside a region
// keep their clicks unless they opt in themselves.
(function () {
  const attribute = "data-tessik-drag-region";
  const osName = __TESSIK_OS_NAME__;
  const invoke = window.__tessikBridge.invoke;
  const clickableTags = new Set(["A", "BUTTON", "INPUT", "SELECT", "TEXTAREA", "LABEL", "SUMMARY"]);
  const clickableRoles = new Set(["button", "link", "menuitem", "tab", "checkbox", "radio", "switch", "option"]);

  function isClickable(element) {
    if (clickableTags.has(element.tagName)) return true;
    if (element.hasAttribute("contenteditable") && element.getAttribute("contenteditable") !== "false") return true;
    if (element.hasAttribute("tabindex") && element.getAttribute("tabindex") !== "-1") return true;
    return clickableRoles.has(element.getAttribute("role"));
  }

  // Walks from the target outwards; the first element that says something
  // decides. A value the walk does not know says nothing.
  function startsDrag(event) {
    for (const element of event.composedPath()) {
      if (!(element instanceof HTMLElement)) continue;
      if (!element.hasAttribute(attribute)) {
        if (isClickable(element)) return false;
        continue;
      }
      const value = element.getAttribute(attribute);
      if (value === "false") return false;
      if (value === "deep") return true;
      if (value === "" || value === "true") return element === event.target;
    }
    return false;
  }

  function claim(event) {
    event.preventDefault();
    event.stopImmediatePropagation();
  }

  // On macOS the system only reports a double click once the button is up,
  // so the press is remembered and the release decides. Elsewhere the second
  // press is the double click.
  let doubleClickStart = null;

  document.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
    if (!startsDrag(event)) return;
    if (event.detail === 1) {
      claim(event);
      invoke("plugin:window|start_dragging");
    } else if (osName === "macos") {
      doubleClickStart = { x: event.clientX, y: event.clientY };
    } else {
      claim(event);
      invoke("plugin:window|internal_toggle_maximize");
    }
  });

  if (osName === "macos") {
    document.addEventListener("mouseup", (event) => {
      const start = doubleClickStart;
      doubleClickStart = null;
      if (!start || event.button !== 0 || event.detail !== 2) return;
      if (event.clientX !== start.x || event.clientY !== start.y || !startsDrag(event)) return;
      invoke("plugin:window|internal_toggle_maximize");
    });
  }
})();
