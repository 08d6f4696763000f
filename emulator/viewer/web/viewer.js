// The handheld in the browser: the live screen from the viewer's WebSocket, and the stylus,
// keyboard, hardware buttons and injections sent back to it.
"use strict";

const screenHeaderBytes = 16;

const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const stateLine = document.getElementById("state");
const notice = document.getElementById("notice");
let profileName = "handheld";
let socket = null;
let nextCommandId = 1;
const commandOutputs = new Map();

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN)
    socket.send(JSON.stringify(message));
}

function showNotice(text) {
  notice.textContent = text;
}

// ---- the screen --------------------------------------------------------------------------

// Binary message: u32 change, u16 screen width, u16 screen height, u16 x, y, width, height,
// then RGBA pixels of that area (little-endian).
function applyScreenUpdate(buffer) {
  if (buffer.byteLength < screenHeaderBytes)
    return;
  const header = new DataView(buffer, 0, screenHeaderBytes);
  const change = header.getUint32(0, true);
  const screenWidth = header.getUint16(4, true);
  const screenHeight = header.getUint16(6, true);
  const x = header.getUint16(8, true);
  const y = header.getUint16(10, true);
  const width = header.getUint16(12, true);
  const height = header.getUint16(14, true);
  if (buffer.byteLength !== screenHeaderBytes + width * height * 4 || width === 0 || height === 0)
    return;
  if (canvas.width !== screenWidth || canvas.height !== screenHeight) {
    canvas.width = screenWidth;
    canvas.height = screenHeight;
    fitScreen();
  }
  const pixels = new Uint8ClampedArray(buffer, screenHeaderBytes, width * height * 4);
  context.putImageData(new ImageData(pixels, width, height), x, y);
  canvas.dataset.change = String(change);
  window.dispatchEvent(new CustomEvent("screenchange", { detail: { change, x, y, width, height } }));
}

// Real pixel size when it fits; otherwise scaled down whole, keeping the pixels sharp.
function fitScreen() {
  const panelWidth = window.innerWidth > 900 ? 460 : 0;
  const roomWidth = Math.max(120, window.innerWidth - panelWidth - 90);
  const roomHeight = Math.max(120, window.innerHeight - 340);
  const scale = Math.min(1, roomWidth / canvas.width, roomHeight / canvas.height);
  canvas.style.width = Math.floor(canvas.width * scale) + "px";
  canvas.style.height = Math.floor(canvas.height * scale) + "px";
}

window.addEventListener("resize", fitScreen);

// ---- the stylus --------------------------------------------------------------------------

let stylusDown = false;
let lastPoint = null;

function devicePoint(event) {
  const box = canvas.getBoundingClientRect();
  const x = Math.floor(((event.clientX - box.left) * canvas.width) / box.width);
  const y = Math.floor(((event.clientY - box.top) * canvas.height) / box.height);
  return {
    x: Math.min(canvas.width - 1, Math.max(0, x)),
    y: Math.min(canvas.height - 1, Math.max(0, y)),
  };
}

canvas.addEventListener("pointerdown", (event) => {
  if (event.button !== 0)
    return;
  canvas.focus();
  canvas.setPointerCapture(event.pointerId);
  stylusDown = true;
  lastPoint = devicePoint(event);
  send({ type: "stylus", phase: "down", x: lastPoint.x, y: lastPoint.y });
  event.preventDefault();
});

canvas.addEventListener("pointermove", (event) => {
  if (!stylusDown)
    return;
  const point = devicePoint(event);
  if (point.x === lastPoint.x && point.y === lastPoint.y)
    return;
  lastPoint = point;
  send({ type: "stylus", phase: "move", x: point.x, y: point.y });
});

function liftStylus(event) {
  if (!stylusDown)
    return;
  stylusDown = false;
  const point = event.type === "pointercancel" ? lastPoint : devicePoint(event);
  send({ type: "stylus", phase: "up", x: point.x, y: point.y });
}

canvas.addEventListener("pointerup", liftStylus);
canvas.addEventListener("pointercancel", liftStylus);

// ---- the keyboard ------------------------------------------------------------------------

// Keys of the computer keyboard that are keys (not characters) on the handheld.
const keyboardKeys = {
  ArrowUp: "up",
  ArrowDown: "down",
  ArrowLeft: "left",
  ArrowRight: "right",
  Enter: "action",
  Backspace: "back",
  Escape: "0x1B",
  Tab: "0x09",
  F1: "softleft",
  F2: "softright",
};

document.addEventListener("keydown", (event) => {
  const target = event.target;
  if (target instanceof HTMLInputElement || target instanceof HTMLButtonElement)
    return;
  if (event.ctrlKey || event.metaKey || event.altKey)
    return;
  if (keyboardKeys[event.key]) {
    send({ type: "key", key: keyboardKeys[event.key] });
  } else if (event.key.length === 1) {
    send({ type: "text", text: event.key });
  } else {
    return;
  }
  event.preventDefault();
});

// ---- the hardware buttons ----------------------------------------------------------------

function drawButtons(buttons) {
  for (const holder of document.querySelectorAll("[data-group]"))
    holder.replaceChildren();
  for (const button of buttons) {
    const holder = document.querySelector(`[data-group="${button.group}"]`);
    if (!holder)
      continue;
    const element = document.createElement("button");
    element.type = "button";
    element.dataset.key = button.key;
    element.textContent = button.group === "nav" ? navSymbol(button.key) : button.label;
    element.title = button.label;
    element.addEventListener("click", () => send({ type: "key", key: button.key }));
    holder.append(element);
  }
}

function navSymbol(key) {
  return { up: "▲", down: "▼", left: "◀", right: "▶", action: "●" }[key] || key;
}

// ---- the side panel ----------------------------------------------------------------------

// Splits a line like a shell would for plain words and "quoted text".
function splitArguments(line) {
  const words = [];
  const pattern = /"([^"]*)"|(\S+)/g;
  for (const match of line.matchAll(pattern))
    words.push(match[1] !== undefined ? match[1] : match[2]);
  return words;
}

// Usage like "incoming|connect|end|missed NUMBER" or "now|advance DURATION|set TIME" offers one
// button per leading word and a field for what follows them.
function choicesOf(argumentText) {
  const alternatives = argumentText.split("|");
  const words = alternatives.map((alternative) => alternative.trim().split(" "));
  if (alternatives.length < 2 || !words.every((parts) => /^[a-z]+$/.test(parts[0])))
    return { choices: [], rest: argumentText };
  const rest = words.map((parts) => parts.slice(1).join(" ")).filter((text) => text).join(" / ");
  return { choices: words.map((parts) => parts[0]), rest };
}

function drawCommands(commands) {
  const list = document.getElementById("commands");
  list.replaceChildren();
  for (const command of commands) {
    const block = document.createElement("div");
    block.className = "command";
    block.dataset.command = command.name;
    const name = document.createElement("span");
    name.className = "name";
    name.textContent = command.name + " ";
    const summary = document.createElement("span");
    summary.className = "summary";
    summary.textContent = command.summary;
    summary.title = command.details;
    const form = document.createElement("form");
    const { choices, rest } = choicesOf(command.arguments);
    const field = document.createElement("input");
    field.placeholder = rest;
    field.setAttribute("aria-label", command.name + " arguments");
    const output = document.createElement("output");
    const run = (first) => {
      const words = splitArguments(field.value);
      const argumentsList = first ? [first, ...words] : words;
      const id = nextCommandId++;
      commandOutputs.set(id, output);
      output.className = "";
      output.textContent = "…";
      send({ type: "command", id, name: command.name, arguments: argumentsList });
    };
    if (rest)
      form.append(field);
    if (choices.length === 0) {
      const button = document.createElement("button");
      button.type = "submit";
      button.textContent = "Run";
      form.append(button);
      form.addEventListener("submit", (event) => {
        event.preventDefault();
        run(null);
      });
    } else {
      for (const choice of choices) {
        const button = document.createElement("button");
        button.type = "button";
        button.textContent = choice;
        button.addEventListener("click", () => run(choice));
        form.append(button);
      }
      form.addEventListener("submit", (event) => event.preventDefault());
    }
    block.append(name, summary, form, output);
    list.append(block);
  }
  if (commands.length === 0)
    list.textContent = "No injections are available yet.";
}

function showResult(message) {
  const output = commandOutputs.get(message.id);
  if (!output)
    return;
  commandOutputs.delete(message.id);
  output.className = message.succeeded ? "" : "failed";
  output.textContent = message.text || (message.succeeded ? "done" : "failed");
}

// ---- tools -------------------------------------------------------------------------------

document.getElementById("rotate").addEventListener("click", () => send({ type: "rotate" }));

document.getElementById("screenshot").addEventListener("click", () => {
  canvas.toBlob((blob) => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    const stamp = new Date().toISOString().replace(/[:.]/g, "-");
    link.download = `${profileName}-${stamp}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }, "image/png");
});

// ---- the connection ----------------------------------------------------------------------

function handleText(text) {
  const message = JSON.parse(text);
  switch (message.type) {
  case "hello":
    profileName = message.profile;
    document.getElementById("title").textContent = `Handheld: ${message.profile}`;
    drawButtons(message.buttons);
    drawCommands(message.commands);
    break;
  case "result":
    showResult(message);
    break;
  case "refused":
  case "failed":
    showNotice(message.reason);
    break;
  }
}

function connect() {
  const address = `ws://${location.host}${location.pathname.replace(/[^/]*$/, "")}ws`;
  socket = new WebSocket(address);
  socket.binaryType = "arraybuffer";
  socket.addEventListener("open", () => {
    stateLine.textContent = "live";
    stateLine.className = "";
    document.body.dataset.connected = "true";
  });
  socket.addEventListener("message", (event) => {
    if (typeof event.data === "string")
      handleText(event.data);
    else
      applyScreenUpdate(event.data);
  });
  socket.addEventListener("close", (event) => {
    document.body.dataset.connected = "false";
    stateLine.textContent = "disconnected" + (event.reason ? `: ${event.reason}` : "") + " (reload to reconnect)";
    stateLine.className = "lost";
  });
}

connect();
