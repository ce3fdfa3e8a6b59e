// Headless Chromium on the built page: the server, the browser and the page's own test functions.
'use strict';
const {execFileSync} = require('child_process');
const path = require('path');
const {chromium} = require('playwright-core');
const {serve} = require('../../app/web/serve.js');

const pageDir = process.env.WEB_PAGE_DIR || path.join(__dirname, '..', '..', 'build', 'web');

function chromiumPath() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {encoding: 'utf8'}).trim();
}

// Starts the server on a free port of the loopback; resolves to {server, url}.
function startServer() {
  return new Promise((resolve) => {
    serve(pageDir, 0, '127.0.0.1', (server) => resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
  });
}

// A touch-screen tab of this size; the page's console goes to `log`.
async function openTab(browser, {width = 1280, height = 720, log = []} = {}) {
  const context = await browser.newContext({viewport: {width, height}, hasTouch: true, deviceScaleFactor: 1});
  const page = await context.newPage();
  page.on('console', (message) => log.push(message.text()));
  page.on('pageerror', (error) => log.push('page error: ' + error.message));
  return {context, page, log};
}

// Loads the page; with `step`, frames run only when the test steps them.
async function load(page, url, {step = false} = {}) {
  await page.goto(url + (step ? '?test&step' : '?test'));
  await page.waitForFunction(() => window.Module && Module.calledRun && typeof Module._web_scene === 'function',
                             null, {timeout: 60000});
}

// The game as the page's test functions see it.
class Game {
  constructor(page) {
    this.page = page;
  }
  scene() { return this.page.evaluate(() => UTF8ToString(Module._web_scene())); }
  paused() { return this.page.evaluate(() => Module._web_paused() === 1); }
  acceleration() { return this.page.evaluate(() => Module._web_acceleration()); }
  active(path) { return this.page.evaluate((p) => Module.ccall('web_active', 'number', ['string'], [p]) === 1, path); }
  storeInt(key) { return this.page.evaluate((k) => Module.ccall('web_store_int', 'number', ['string', 'number'], [k, -1]), key); }
  setStoreInt(key, value) {
    return this.page.evaluate(([k, v]) => Module.ccall('web_store_set_int', null, ['string', 'number'], [k, v]), [key, value]);
  }
  loadScene(name) { return this.page.evaluate((n) => Module.ccall('web_load_scene', 'number', ['string'], [n]) === 1, name); }
  // An object's world position and forward direction: {position: [x, y, z], forward: [x, y, z]}.
  async pose(path) {
    const text = await this.page.evaluate((p) => Module.ccall('web_pose', 'string', ['string'], [p]), path);
    if (!text) {
      throw new Error('no object ' + path);
    }
    const v = text.split(' ').map(Number);
    return {position: v.slice(0, 3), forward: v.slice(3)};
  }
  // The notice on screen (a link that cannot be opened here), else the last share's; '' for none.
  notice() { return this.page.evaluate(() => UTF8ToString(Module._web_notice())); }
  step(frames) { return this.page.evaluate((n) => Module._web_step(n), frames); }
  // Steps a frame at a time until the scene is `name`, at most `frames` frames.
  async stepUntilScene(name, frames = 600) {
    for (let i = 0; i < frames; ++i) {
      if (await this.scene() === name) {
        return true;
      }
      await this.step(1);
    }
    return (await this.scene()) === name;
  }
  // The middle of an interface element, in the page's CSS pixels.
  async centreOf(path) {
    const box = await this.page.evaluate((p) => {
      const text = Module.ccall('web_rect', 'string', ['string'], [p]);
      if (!text) {
        return null;
      }
      const [x, y, w, h] = text.split(' ').map(Number);
      const canvas = document.getElementById('canvas');
      const scale = canvas.clientWidth / canvas.width;
      return {x: (x + w / 2) * scale, y: (y + h / 2) * scale};
    }, path);
    if (!box) {
      throw new Error('no interface element ' + path);
    }
    return box;
  }
  // Copies of the progress to IndexedDB are done and at least one was made.
  savedToBrowser() {
    return this.page.waitForFunction(() => Module.gameStore.copies > 0 && Module.gameStore.idle());
  }
}

// Fingers on the page's touch screen, any number at once, through the browser's input protocol.
class Fingers {
  static async on(page) {
    const fingers = new Fingers();
    fingers.cdp = await page.context().newCDPSession(page);
    fingers.points = new Map();
    fingers.nextId = 1;
    return fingers;
  }
  async send(type) {
    const touchPoints = type === 'touchEnd' ? [] : [...this.points.entries()].map(([id, p]) => ({id, x: p.x, y: p.y}));
    await this.cdp.send('Input.dispatchTouchEvent', {type, touchPoints});
  }
  // Puts a finger down at a point; returns its id.
  async down(at) {
    const id = this.nextId++;
    this.points.set(id, {x: at.x, y: at.y});
    await this.send('touchStart');
    return id;
  }
  async move(id, at) {
    this.points.set(id, {x: at.x, y: at.y});
    await this.send('touchMove');
  }
  async up(id) {
    this.points.delete(id);
    await this.send(this.points.size === 0 ? 'touchEnd' : 'touchMove');
  }
  async tap(at) {
    await this.up(await this.down(at));
  }
}

module.exports = {startServer, launch, openTab, load, pageDir, Game, Fingers};
