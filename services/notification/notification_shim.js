// The web Notification API, carried out by the host: a notification goes
// out as "notify" and shows as a desktop notification. The host never asks
// the user, so permission is whatever it reports.
(function () {
  const invoke = window.__tessikBridge.invoke;
  const later = window.setTimeout;
  let permission = "default";

  // Takes options (a fresh object when there are none), names it after
  // title and freezes it, so the page cannot change what it sent. The call
  // is neither awaited nor caught: a refusal shows in the page as an
  // unhandled rejection. With `new` the result is an empty object.
  function Notification(title, options) {
    const data = options === undefined || options === null ? {} : options;
    data.title = title;
    Object.freeze(data);
    invoke("plugin:notification|notify", { options: data });
  }

  Notification.requestPermission = async function requestPermission() {
    const result = await invoke("plugin:notification|request_permission");
    permission = result === "prompt" || result === "prompt-with-rationale" ? "default" : result;
    return result;
  };

  Object.defineProperty(Notification, "permission", {
    enumerable: true,
    get() {
      return permission;
    },
    set() {
      throw new Error("Readonly property");
    },
  });

  window.Notification = Notification;

  // Asked in a task of its own: the scripts of the bridge's own world, which
  // carry the request to the host, are not always in place yet while this
  // one runs, and a request made before they are is lost.
  later(() => {
    invoke("plugin:notification|is_permission_granted").then((granted) => {
      permission = granted === null ? "default" : granted ? "granted" : "denied";
    });
  }, 0);
})();
