// Shows the lines Lumicue pushes over its WebSocket; reconnects by itself.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const root = document.documentElement;
  const body = document.body;
  const title = document.getElementById("title");
  const lines = {
    previous: document.getElementById("previous"),
    current: document.getElementById("current"),
    next: document.getElementById("next"),
  };

  // URL options. Values go only into CSS custom properties after a check, never into markup.
  function cssLength(value) {
    if (value === null) return null;
    if (/^\d{1,4}(\.\d+)?$/.test(value)) return value + "px";
    return CSS.supports("font-size", value) ? value : null;
  }
  function cssColor(value) {
    return value !== null && CSS.supports("color", value) ? value : null;
  }
  function setVar(name, value) {
    if (value !== null) root.style.setProperty(name, value);
  }
  const align = params.get("align");
  if (align === "left" || align === "center" || align === "right")
    setVar("--lc-align", align);
  setVar("--lc-size", cssLength(params.get("size")));
  setVar("--lc-color", cssColor(params.get("color")));
  setVar("--lc-next-color", cssColor(params.get("next-color")));
  setVar("--lc-outline", cssLength(params.get("outline")));
  setVar("--lc-outline-color", cssColor(params.get("outline-color")));
  const fadeParam = params.get("fade");
  const fadeMs = /^\d{1,5}$/.test(fadeParam || "") ? Number(fadeParam) : 0;
  setVar("--lc-fade", fadeMs + "ms");
  const showPrevious = params.get("previous") === "1" || params.get("previous") === "true";
  lines.previous.hidden = !showPrevious;
  // After the song has ended (clock stopped on its last line or on the end mark) its last line
  // stays this many seconds, then the page clears until the next line.
  const holdParam = params.get("hold");
  const holdMs = /^\d{1,4}(\.\d+)?$/.test(holdParam || "") ? Number(holdParam) * 1000 : 5000;
  let holdTimer = 0;
  // The song's title is hidden by the page's style unless asked for.
  if (params.get("title") === "1" || params.get("title") === "true")
    body.classList.add("lc-title-shown");

  function setLine(element, text, extra) {
    element.classList.toggle("lc-none", text === "");
    for (const [name, on] of Object.entries(extra || {})) element.classList.toggle(name, on);
    if (element.textContent === text) return;
    if (fadeMs <= 0) {
      element.textContent = text;
      return;
    }
    element.classList.add("lc-fading");
    clearTimeout(element.lcFade);
    element.lcFade = setTimeout(function () {
      element.textContent = text;
      element.classList.remove("lc-fading");
    }, fadeMs);
  }

  function songOver(state) {
    return !state.playing && state.row >= 0 && (state.next === "" || state.nextIsEnd);
  }

  function show(state) {
    clearTimeout(holdTimer);
    body.classList.remove("lc-ended");
    if (songOver(state))
      holdTimer = setTimeout(function () {
        body.classList.add("lc-ended", "lc-cleared");
        setLine(lines.previous, "");
        setLine(lines.current, "", {
          "lc-sent": false,
          "lc-shown": false,
          "lc-missed": false,
          "lc-end": false,
        });
        setLine(lines.next, "", { "lc-end": false });
      }, holdMs);
    body.classList.toggle("lc-playing", state.playing);
    body.classList.toggle("lc-stopped", !state.playing);
    body.classList.toggle("lc-cleared", state.row < 0);
    setLine(lines.previous, state.previous);
    setLine(lines.current, state.current, {
      // Sent only once delivered; a line on its way is shown until then.
      "lc-sent": state.row >= 0 && state.sent,
      "lc-missed": state.row >= 0 && !state.sent && state.missed === true,
      "lc-shown": state.row >= 0 && !state.sent && state.missed !== true,
      "lc-end": state.currentIsEnd,
    });
    setLine(lines.next, state.next, { "lc-end": state.nextIsEnd });
    const songTitle = typeof state.title === "string" ? state.title : "";
    title.classList.toggle("lc-none", songTitle === "");
    if (title.textContent !== songTitle) title.textContent = songTitle;
  }

  let delay = 250;
  function connect() {
    const socket = new WebSocket("ws://" + location.host + "/ws");
    socket.onopen = function () {
      delay = 250;
      body.classList.add("lc-connected");
      body.classList.remove("lc-disconnected");
    };
    socket.onmessage = function (event) {
      let state;
      try {
        state = JSON.parse(event.data);
      } catch (e) {
        return;
      }
      if (state && state.type === "state") show(state);
    };
    socket.onclose = function () {
      body.classList.remove("lc-connected");
      body.classList.add("lc-disconnected");
      setTimeout(connect, delay);
      delay = Math.min(delay * 2, 3000);
    };
  }
  connect();
})();
