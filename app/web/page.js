// The page around the game: the canvas's size, touches and the mouse, keys, the device's tilt,
// visibility, and the first tap that unlocks sound and goes full screen.
'use strict';

var gameCanvas = document.getElementById('canvas');
var pageOptions = new URLSearchParams(window.location.search);
// The page's tests read pixels back and step frames themselves.
var testing = pageOptions.has('test');

var Module = {
  canvas: gameCanvas,
  preserveDrawingBuffer: testing,
  stepByHand: testing && pageOptions.has('step'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  gameOpenUrl: openLink,
  gameShare: share,
  gameQuit: function () { show('thanks'); },
  gameFailed: function (why) {
    var failed = document.getElementById('failed');
    failed.textContent = 'The game cannot start: ' + why;
    show('failed');
  },
  onRuntimeInitialized: function () { document.getElementById('loading').classList.add('hidden'); }
};

// Links open in a new tab; a store's market link only where a store app takes it (Android).
function openLink(url) {
  if (/^market:/i.test(url) && !/Android/i.test(navigator.userAgent)) {
    return false;
  }
  window.open(url, '_blank', 'noopener');
  return true;
}

// The system's share sheet where the browser has one (1), else the clipboard (2), else 0.
function share(subject, text) {
  if (navigator.share) {
    navigator.share({title: subject, text: text}).catch(function (error) {
      if (error.name !== 'AbortError') {
        console.warn('game: the share sheet failed (' + error + ')');
      }
    });
    return 1;
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(subject + '\n' + text).catch(function (error) {
      console.warn('game: the clipboard cannot be written (' + error + ')');
    });
    return 2;
  }
  return 0;
}

function show(id) {
  document.getElementById(id).classList.remove('hidden');
}

// The canvas has the screen's pixels, up to twice its CSS size on dense screens.
function fitCanvas() {
  var ratio = Math.min(window.devicePixelRatio || 1, 2);
  var width = Math.max(1, Math.round(gameCanvas.clientWidth * ratio));
  var height = Math.max(1, Math.round(gameCanvas.clientHeight * ratio));
  if (gameCanvas.width !== width || gameCanvas.height !== height) {
    gameCanvas.width = width;
    gameCanvas.height = height;
  }
}
window.addEventListener('resize', fitCanvas);
fitCanvas();

function ready() { return typeof Module._web_pointer === 'function' && Module.calledRun; }

// The first tap may start sound, full screen, landscape and motion: browsers allow them only then.
var tapped = false;
function firstTap() {
  if (tapped) {
    return;
  }
  tapped = true;
  Module.gameAudio.start();
  var root = document.documentElement;
  if (root.requestFullscreen && !testing) {
    root.requestFullscreen({navigationUI: 'hide'}).then(function () {
      if (screen.orientation && screen.orientation.lock) {
        return screen.orientation.lock('landscape');
      }
    }).catch(function () {});
  }
  if (window.DeviceMotionEvent && typeof DeviceMotionEvent.requestPermission === 'function') {
    DeviceMotionEvent.requestPermission().then(function (answer) {
      if (answer === 'granted') {
        window.addEventListener('devicemotion', tilted);
      }
    }).catch(function () {});
  } else {
    window.addEventListener('devicemotion', tilted);
  }
}

// Every finger and the mouse are pointers; positions go to the game in canvas pixels.
var lastPositions = new Map();
function canvasPoint(event) {
  var box = gameCanvas.getBoundingClientRect();
  return [(event.clientX - box.left) * gameCanvas.width / box.width,
          (event.clientY - box.top) * gameCanvas.height / box.height];
}
function sendPointer(phase, event) {
  if (!ready()) {
    return;
  }
  var at = canvasPoint(event);
  var last = lastPositions.get(event.pointerId) || at;
  Module._web_pointer(phase, event.pointerId, at[0], at[1], at[0] - last[0], at[1] - last[1]);
  if (phase < 2) {
    lastPositions.set(event.pointerId, at);
  } else {
    lastPositions.delete(event.pointerId);
  }
}
gameCanvas.addEventListener('pointerdown', function (event) {
  event.preventDefault();
  firstTap();
  if (event.pointerType === 'mouse' && event.button !== 0) {
    return;
  }
  gameCanvas.setPointerCapture(event.pointerId);
  sendPointer(0, event);
});
gameCanvas.addEventListener('pointermove', function (event) {
  if (lastPositions.has(event.pointerId)) {
    sendPointer(1, event);
  }
});
gameCanvas.addEventListener('pointerup', function (event) {
  if (lastPositions.has(event.pointerId)) {
    sendPointer(2, event);
  }
});
gameCanvas.addEventListener('pointercancel', function (event) {
  if (lastPositions.has(event.pointerId)) {
    sendPointer(3, event);
  }
});
gameCanvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

function sendKey(event, down) {
  if (!ready() || event.repeat) {
    return;
  }
  firstTap();
  Module.ccall('web_key', null, ['string', 'number'], [event.code, down ? 1 : 0]);
  if (event.code === 'Space' || event.code.indexOf('Arrow') === 0 || event.code === 'Tab') {
    event.preventDefault();
  }
}
window.addEventListener('keydown', function (event) { sendKey(event, true); });
window.addEventListener('keyup', function (event) { sendKey(event, false); });

// The tilt along the screen's x axis in g, positive with its right side down, whichever way the
// phone is turned.
function tilted(event) {
  var g = event.accelerationIncludingGravity;
  if (!ready() || !g || g.x === null) {
    return;
  }
  var angle = screen.orientation ? screen.orientation.angle : (window.orientation || 0);
  var x = -g.x;
  if (angle === 90) {
    x = g.y;
  } else if (angle === 270 || angle === -90) {
    x = -g.y;
  } else if (angle === 180) {
    x = g.x;
  }
  Module._web_tilt(x / 9.81);
}

// Out of sight the game pauses and its progress is saved at once.
function visibility() {
  if (ready()) {
    Module._web_hidden(document.hidden ? 1 : 0);
  }
}
document.addEventListener('visibilitychange', visibility);
window.addEventListener('pagehide', function () {
  if (ready()) {
    Module._web_hidden(1);
  }
});
