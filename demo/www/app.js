// The demo shows what it can learn about the shell it runs in.
const inside = window.isTessik === true;
document.getElementById("where").textContent = inside
  ? "Running inside Tessik"
  : "Running in an ordinary browser";

const facts = document.getElementById("facts");
function fact(name, value) {
  const term = document.createElement("dt");
  term.textContent = name;
  const detail = document.createElement("dd");
  detail.textContent = value;
  facts.append(term, detail);
}

fact("Address", location.href);
fact("Window size", `${innerWidth} × ${innerHeight}`);

async function askTheShell() {
  const bridge = window.__tessikBridge;
  if (!bridge || typeof bridge.invoke !== "function") return;
  for (const [label, command] of [["Name", "plugin:app|name"], ["Version", "plugin:app|version"]]) {
    try {
      fact(label, await bridge.invoke(command));
    } catch (error) {
      fact(label, `not available (${error})`);
    }
  }
}

askTheShell().finally(() => fetch("/loaded", { method: "POST" }).catch(() => {}));
