// The built page in headless Chromium with a touch screen: the start, the menus by taps, a run of
// Level1 by three fingers at once, saved progress across reloads, pausing when hidden, links, quit,
// Level6 driven by two thumbs, sharing.
'use strict';
const {describe, it, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const {PNG} = require('pngjs');
const {startServer, launch, openTab, load, Game, Fingers} = require('./browser.js');

// The desktop's picture of the main menu after the same frames (game --frames 300 --screenshot).
const menuFrames = 300;
const desktopMenu = process.env.WEB_DESKTOP_MENU || path.join(__dirname, 'desktop-main-menu.png');
const artifacts = process.env.WEB_TEST_ARTIFACTS || path.join(__dirname, '..', '..', 'build', 'web-test');

// Level1's course: frames of forward running before each of its four jumps, then to the finish.
const jumpWaits = [95, 192, 421, 117];
const jumpFrames = 3;
const finishFrames = 162;

// How far two pictures are apart: the mean of each pixel's largest channel difference, and the
// share of pixels that differ by more than a fifth of the range.
function difference(a, b) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let sum = 0;
  let far = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let d = 0;
    for (let c = 0; c < 3; ++c) {
      d = Math.max(d, Math.abs(a.data[i + c] - b.data[i + c]));
    }
    sum += d;
    far += d > 51 ? 1 : 0;
  }
  const pixels = a.width * a.height;
  return {mean: sum / pixels, far: far / pixels};
}

// From the start to the main menu; the rating dialog that shows on some openings is put off.
async function toMainMenu(game, fingers) {
  await game.step(menuFrames);
  assert.equal(await game.scene(), 'MainMenu');
  if (await game.active('/Canvas/RateUsDialog')) {
    await fingers.tap(await game.centreOf('/Canvas/RateUsDialog/LaterButton'));
    await game.step(1);
  }
}

// From the main menu by taps: the shop (nothing bought; the first cat selected), the level list,
// Level1 with its objective dismissed.
async function tapIntoLevel1(game, fingers) {
  await fingers.tap(await game.centreOf('/Canvas/MainMenuButtons/PlayButton'));
  assert.ok(await game.stepUntilScene('BusSelection', 60), 'the shop opens');
  await fingers.tap(await game.centreOf('/Canvas/SelectButton'));
  assert.ok(await game.stepUntilScene('LevelSelection', 60), 'the level list opens');
  await fingers.tap(await game.centreOf('/Canvas/LevelButtons/Level1Button'));
  assert.ok(await game.stepUntilScene('Level1', 120), 'Level1 opens');
  await fingers.tap(await game.centreOf('/Canvas/ObjectiveDialog/OkButton'));
}

describe('the game page', () => {
  let server;
  let url;
  let browser;
  let tab;
  let game;
  let fingers;

  before(async () => {
    fs.mkdirSync(artifacts, {recursive: true});
    ({server, url} = await startServer());
    browser = await launch();
    tab = await openTab(browser);
    await load(tab.page, url, {step: true});
    game = new Game(tab.page);
    fingers = await Fingers.on(tab.page);
  });

  after(async () => {
    if (browser) {
      await browser.close();
    }
    if (server) {
      server.close();
    }
  });

  it('boots through the splash to the main menu, drawn as the desktop draws it', async () => {
    assert.equal(await game.scene(), 'Splash');
    await game.step(menuFrames);
    assert.equal(await game.scene(), 'MainMenu');
    const shot = path.join(artifacts, 'main-menu.png');
    await tab.page.screenshot({path: shot});
    const d = difference(PNG.sync.read(fs.readFileSync(shot)), PNG.sync.read(fs.readFileSync(desktopMenu)));
    assert.ok(d.mean < 2 && d.far < 0.005, `the page's main menu differs from the desktop's: ${JSON.stringify(d)}`);
  });

  it('is played by touch: taps through the menus, then stick, sprint and jump held at once finish Level1',
     async () => {
       assert.equal(await game.storeInt('totalLevels'), -1, 'a new player');
       assert.equal(await tab.page.evaluate(() => Module.gameAudio.running()), false, 'no sound before a tap');
       await tapIntoLevel1(game, fingers);
       const sound = await tab.page.evaluate(() => {
         Module._web_step(1);
         return [Module.gameAudio.running(), Module.gameAudio.queued()];
       });
       assert.equal(sound[0], true, 'the first tap started the sound');
       assert.ok(sound[1] > 0.05, `the mixer's samples are scheduled ahead: ${sound[1]} s`);

       // The tilt, once the first tap has asked for it: right side down is positive, in g.
       await tab.page.evaluate(() => window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
         accelerationIncludingGravity: {x: -4.905, y: 0, z: 8.5}})));
       assert.ok(Math.abs((await game.acceleration()) - 0.5) < 1e-3);
       await tab.page.evaluate(() => window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
         accelerationIncludingGravity: {x: 0, y: 0, z: 9.81}})));
       assert.ok(Math.abs(await game.acceleration()) < 1e-6, 'held flat: no tilt');
       assert.equal(await game.storeInt('UserCash'), -1, 'nothing was bought');
       assert.equal(await game.storeInt('SelectedBus'), 1);

       // One thumb pushes the stick fully forward, another holds sprint, a third taps jump.
       const stick = await game.centreOf('/Canvas/Controls/Joystick');
       const stickFinger = await fingers.down(stick);
       await fingers.move(stickFinger, {x: stick.x, y: stick.y - 80});
       await fingers.down(await game.centreOf('/Canvas/Controls/SprintButton'));
       const jump = await game.centreOf('/Canvas/Controls/JumpButton');
       const copiesBefore = await tab.page.evaluate(() => Module.gameStore.copies);
       const started = Date.now();
       for (const wait of jumpWaits) {
         await game.step(wait);
         const jumpFinger = await fingers.down(jump);
         await game.step(jumpFrames);
         await fingers.up(jumpFinger);
       }
       await game.step(finishFrames);
       await game.savedToBrowser();
       const copies = (await tab.page.evaluate(() => Module.gameStore.copies)) - copiesBefore;
       const seconds = (Date.now() - started) / 1000;
       assert.ok(copies >= 1 && copies <= seconds / 0.3 + 2,
                 `the run's writes reach IndexedDB a few times a second at most: ${copies} copies in ${seconds} s`);
       await tab.page.screenshot({path: path.join(artifacts, 'level1-complete.png')});
       assert.ok(await game.active('/Canvas/CompleteDialog'), 'the level is complete');
       assert.equal(await game.storeInt('totalLevels'), 2);
       assert.equal(await game.storeInt('UserCash'), 500);
     });

  it('keeps the progress across a reload and a closed tab', async () => {
    await game.savedToBrowser();
    await load(tab.page, url, {step: true});
    assert.equal(await game.scene(), 'Splash');
    assert.equal(await game.storeInt('totalLevels'), 2);
    assert.equal(await game.storeInt('UserCash'), 500);

    await tab.page.close();
    const page = await tab.context.newPage();
    tab.page = page;
    game = new Game(page);
    fingers = await Fingers.on(page);
    await load(page, url, {step: true});
    assert.equal(await game.storeInt('totalLevels'), 2);
    assert.equal(await game.storeInt('UserCash'), 500);
  });

  it('pauses a run when the page is hidden, as a lost window focus does', async () => {
    await toMainMenu(game, fingers);
    await tapIntoLevel1(game, fingers);
    await game.step(30);
    assert.equal(await game.paused(), false);
    assert.equal(await game.active('/Canvas/PauseDialog'), false);
    const setHidden = (hidden) => tab.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {value: h, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    assert.equal(await game.paused(), true);
    await game.step(1);
    assert.equal(await game.active('/Canvas/PauseDialog'), true);
    await setHidden(false);
    assert.equal(await game.paused(), false);
    assert.equal(await game.active('/Canvas/PauseDialog'), true, 'the player resumes from the pause menu');
  });

  it('opens links in a new tab and says thanks on quitting', async () => {
    await load(tab.page, url, {step: true});
    await toMainMenu(game, fingers);
    await tab.page.evaluate(() => {
      window.opened = [];
      window.open = (...call) => window.opened.push(call);
    });
    await fingers.tap(await game.centreOf('/Canvas/MainMenuButtons/MoreAppsButton'));
    await game.step(1);
    const opened = await tab.page.evaluate(() => window.opened);
    assert.equal(opened.length, 1);
    assert.match(opened[0][0], /^https?:\/\//);
    assert.deepEqual(opened[0].slice(1), ['_blank', 'noopener']);

    // A store's market link has no app to take it on a desktop browser: the notice names it.
    await game.setStoreInt('ShowRateDialog', 3);
    assert.ok(await game.loadScene('MainMenu'));
    await game.step(1);
    assert.equal(await game.active('/Canvas/RateUsDialog'), true);
    await fingers.tap(await game.centreOf('/Canvas/RateUsDialog/RateButton'));
    await game.step(1);
    assert.equal((await tab.page.evaluate(() => window.opened)).length, 1, 'no tab for the market link');
    assert.match(await game.notice(), /^This link cannot be opened here\. Visit:\nmarket:\/\/details\?id=/);
    await tab.page.screenshot({path: path.join(artifacts, 'link-notice.png')});

    // The phone's back key (Escape) asks whether to quit; no keeps playing.
    await tab.page.keyboard.press('Escape');
    await game.step(1);
    assert.equal(await game.active('/Canvas/ExitDialog'), true);
    await fingers.tap(await game.centreOf('/Canvas/ExitDialog/NoButton'));
    assert.equal(await game.active('/Canvas/ExitDialog'), false);

    const thanks = tab.page.locator('#thanks');
    await fingers.tap(await game.centreOf('/Canvas/MainMenuButtons/QuitButton'));
    await game.step(1);
    await fingers.tap(await game.centreOf('/Canvas/ExitDialog/YesButton'));
    assert.equal(await thanks.isVisible(), false);
    await game.step(1);
    assert.equal(await thanks.isVisible(), true);
    assert.match(await thanks.textContent(), /Thanks for playing/);
  });

  it('drives Level6 with two thumbs at once: one steers, the other holds the race pedal', async () => {
    const drive = await openTab(browser);
    await load(drive.page, url, {step: true});
    const car = new Game(drive.page);
    const thumbs = await Fingers.on(drive.page);
    await car.setStoreInt('SelectedBus', 1);
    await car.setStoreInt('CurrentLevel', 6);
    await car.setStoreInt('totalLevels', 6);
    assert.ok(await car.loadScene('Level6'));
    await car.step(1);
    await thumbs.tap(await car.centreOf('/DriveHud/ObjectiveDialog/Card/OkButton'));
    await car.step(30);
    const start = await car.pose('/Cars/TigerCar');

    const race = await thumbs.down(await car.centreOf('/DriveHud/Hud/Controls/RaceButton'));
    await car.step(60);
    const straight = await car.pose('/Cars/TigerCar');
    const steer = await thumbs.down(await car.centreOf('/DriveHud/Hud/Controls/RightButton'));
    await car.step(45);
    const turned = await car.pose('/Cars/TigerCar');
    await thumbs.up(steer);
    await thumbs.up(race);
    await drive.page.screenshot({path: path.join(artifacts, 'level6-two-thumbs.png')});
    await drive.context.close();

    const along = (from, to) => (to.position[0] - from.position[0]) * from.forward[0] +
                                (to.position[2] - from.position[2]) * from.forward[2];
    const heading = (pose) => Math.atan2(pose.forward[0], pose.forward[2]) * 180 / Math.PI;
    assert.ok(along(start, straight) > 3, `the race pedal drives the car forward: ${JSON.stringify([start, straight])}`);
    assert.ok(Math.abs(heading(straight) - heading(start)) < 2, 'no turn without the steering button');
    assert.ok(along(straight, turned) > 3, 'still driving forward while steering');
    assert.ok(heading(turned) - heading(straight) > 10,
              `the right button turns the car right: ${heading(straight)} to ${heading(turned)} degrees`);
  });

  it('shares through the browser share sheet, else the clipboard with a notice', async () => {
    const tabShare = await openTab(browser);
    await load(tabShare.page, url, {step: true});
    const shared = new Game(tabShare.page);
    const taps = await Fingers.on(tabShare.page);
    assert.ok(await shared.loadScene('Playground'));
    await shared.step(1);
    const button = await shared.centreOf('/Canvas/ShareButton');

    await tabShare.page.evaluate(() => {
      window.sheet = [];
      navigator.share = (data) => { window.sheet.push(data); return Promise.resolve(); };
    });
    await taps.tap(button);
    await shared.step(2);
    const sheet = await tabShare.page.evaluate(() => window.sheet);
    assert.equal(sheet.length, 1);
    assert.equal(sheet[0].title, 'Stripe Rush');
    assert.match(sheet[0].text, /^https?:\/\//);
    assert.equal(await shared.notice(), '', 'the share sheet is its own notice');

    await tabShare.page.evaluate(() => {
      window.copied = [];
      delete navigator.share;
      Object.defineProperty(navigator, 'share', {value: undefined, configurable: true});
      navigator.clipboard.writeText = (text) => { window.copied.push(text); return Promise.resolve(); };
    });
    await taps.tap(button);
    await shared.step(2);
    assert.deepEqual(await tabShare.page.evaluate(() => window.copied), [sheet[0].title + '\n' + sheet[0].text]);
    assert.equal(await shared.notice(), 'Copied to the clipboard: Stripe Rush');
    await tabShare.page.screenshot({path: path.join(artifacts, 'share-notice.png')});
    await tabShare.context.close();
  });

  it('asks for landscape on a phone held upright, and fills a landscape screen', async () => {
    const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3,
                                              isMobile: true, hasTouch: true});
    const page = await context.newPage();
    await load(page, url, {step: true});
    assert.equal(await page.locator('#turn').isVisible(), true);
    await page.setViewportSize({width: 844, height: 390});
    assert.equal(await page.locator('#turn').isVisible(), false);
    // The page fits the canvas on the resize event, which may come after the new size is in effect.
    await page.waitForFunction(() => document.getElementById('canvas').width > document.getElementById('canvas').height);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.clientWidth, c.clientHeight];
    });
    assert.deepEqual(canvas, [1688, 780, 844, 390], 'the canvas covers the screen at up to twice its pixels');
    await context.close();
  });
});
