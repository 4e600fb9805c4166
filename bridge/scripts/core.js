// Callbacks and invoke. Replies find their promise by callback id; the ids
// are random so that a page cannot guess another request's reply slot.
(function () {
  const bridge = window.__tessikBridge;
  const define = (name, value) => Object.defineProperty(bridge, name, { value });
  const callbacks = new Map();

  function convertFileSrc(filePath, protocol = "asset") {
    return `${protocol}://localhost/${encodeURIComponent(filePath)}`;
  }

  function callbackId() {
    return window.crypto.getRandomValues(new Uint32Array(1))[0];
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function transformCallback(callback, once = false) {
    const id = callbackId();
    callbacks.set(id, (data) => {
      if (once) unregisterCallback(id);
      return callback && callback(data);
    });
    return id;
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        `[Tessik] no callback with id ${id}; the page may have been reloaded while the host was still working on an asynchronous operation`,
      );
    }
  }

  // Calls made before the dispatcher exists wait here, in call order.
  const queued = [];
  let polling = false;

  function sendWhenReady() {
    if (polling) return;
    polling = true;
    const timer = setInterval(() => {
      if (!bridge.ipc) return;
      clearInterval(timer);
      for (const message of queued.splice(0)) bridge.ipc(message);
    }, 50);
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((reason) => {
        reject(reason);
        unregisterCallback(callback);
      }, true);
      const message = { cmd, callback, error, payload, options };
      if (bridge.ipc) {
        bridge.ipc(message);
      } else {
        queued.push(message);
        sendWhenReady();
      }
    });
  }

  define("convertFileSrc", convertFileSrc);
  define("transformCallback", transformCallback);
  define("unregisterCallback", unregisterCallback);
  define("runCallback", runCallback);
  define("callbacks", callbacks);
  define("invoke", invoke);
})();
