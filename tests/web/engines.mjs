// The three browser engines behind one small driver, so a scenario is written once: Debian's
// Chromium through playwright-core, Firefox ESR through puppeteer-core over WebDriver BiDi, and
// WebKitGTK through its WebKitWebDriver with selenium-webdriver (each MiniBrowser on an Xvfb of
// its own). Each profile gets the page from a web server of its own on 127.0.0.1, so every profile
// is its own origin and its storage starts empty in every engine.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { dirname, join, normalize } from 'node:path';

import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import selenium from 'selenium-webdriver';

import { chromiumPath, pageFile } from './lib.mjs';

const firefoxPath = process.env.FENRO_FIREFOX || '/usr/bin/firefox-esr';
const webkitDriverPath = process.env.FENRO_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const miniBrowserPath = process.env.FENRO_MINIBROWSER ||
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export const engineNames = (process.env.FENRO_ENGINES || 'chromium,firefox,webkit').split(',');

// The site's files (build-web/site/) by their endings.
const SITE = join(dirname(pageFile), 'site');
const TYPES = {
  html: 'text/html; charset=utf-8', js: 'text/javascript', wasm: 'application/wasm',
  png: 'image/png', webmanifest: 'application/manifest+json',
};

// Serves the page, a blank page of the same origin, copies of the page that run a script of
// the test's before the page's own (as "/before/N.html"), and the site under "/site/".
async function serve() {
  const page = readFileSync(pageFile, 'utf8');
  const befores = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    let body = null;
    if (path === '/fenro.html') body = page;
    else if (path === '/blank.html') body = '<!doctype html><title>blank</title>';
    const before = /^\/before\/(\d+)\.html$/.exec(path);
    if (before && befores[before[1]] !== undefined) {
      body = page.replace('<head>', `<head><script>${befores[before[1]]}</script>`);
    }
    if (path.startsWith('/site/')) {
      const file = join(SITE, normalize(path.slice(6) || 'index.html').replace(/^(\.\.\/)+/, ''));
      if (existsSync(file)) {
        response.writeHead(200, { 'content-type': TYPES[file.split('.').pop()] || 'application/octet-stream' });
        response.end(readFileSync(file));
        return;
      }
    }
    if (body === null) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    url: (path) => `${base}${path}`,
    // The address of the page with script run first.
    before(script) {
      befores.push(script);
      return `/before/${befores.length - 1}.html`;
    },
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

function freePort() {
  return new Promise((resolve) => {
    const server = createNetServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The source of a function, called with one argument, for drivers that take a script's text.
function callText(fn) {
  return `return (${fn}).call(null, arguments[0]);`;
}

// Keys by the names a scenario gives: 'Enter', 'Escape', 'Space', 'Backspace', 'ArrowRight' or one
// character.
const SELENIUM_KEYS = {
  Enter: selenium.Key.ENTER, Escape: selenium.Key.ESCAPE, Space: ' ', ArrowRight: selenium.Key.ARROW_RIGHT,
  ArrowLeft: selenium.Key.ARROW_LEFT, ArrowUp: selenium.Key.ARROW_UP, ArrowDown: selenium.Key.ARROW_DOWN,
  Tab: selenium.Key.TAB, Backspace: selenium.Key.BACK_SPACE,
};

// The mouse's step of a scenario ({action: 'press', 'move' or 'release', x, y} in the page's
// CSS pixels) with Playwright's or Puppeteer's mouse, which are alike.
async function playMouse(mouse, step) {
  await mouse.move(step.x, step.y);
  if (step.action === 'press') await mouse.down();
  if (step.action === 'release') await mouse.up();
}

// --- Chromium ---

async function launchChromium() {
  const browser = await chromium.launch({ executablePath: chromiumPath });
  return {
    async profile() {
      const context = await browser.newContext();
      return {
        async open(url) {
          const page = await context.newPage();
          await page.goto(url);
          return {
            evaluate: (fn, arg) => page.evaluate(fn, arg),
            press: (key) => page.keyboard.press(key),
            mouse: (step) => playMouse(page.mouse, step),
            click: (selector) => page.click(selector),
            reload: () => page.reload(),
            close: () => page.close(),
          };
        },
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

// --- Firefox ---

async function launchFirefox() {
  const launch = (prefs) => puppeteer.launch({
    browser: 'firefox', executablePath: firefoxPath, headless: true, extraPrefsFirefox: prefs,
  });
  const shared = await launch({});
  return {
    // prefs: Firefox preferences, for which the profile gets a browser of its own.
    async profile({ prefs } = {}) {
      const own = prefs ? await launch(prefs) : null;
      const context = own ? own.defaultBrowserContext() : await shared.createBrowserContext();
      return {
        async open(url) {
          const page = await context.newPage();
          await page.goto(url);
          return {
            evaluate: (fn, arg) => page.evaluate(fn, arg),
            press: (key) => page.keyboard.press(key === 'Space' ? ' ' : key),
            mouse: (step) => playMouse(page.mouse, step),
            click: (selector) => page.click(selector),
            reload: () => page.reload(),
            close: () => page.close(),
          };
        },
        close: () => (own ? own.close() : context.close()),
      };
    },
    close: () => shared.close(),
  };
}

// --- WebKit ---

// An X server of its own (Xvfb, as xvfb-run starts it), for one MiniBrowser: WebKitGTK's
// automation drives a real window, and a second MiniBrowser on the same display (another test
// file's, run alongside) moves the X pointer over it, whose motion reaches the page as a pointer
// event of its own in the middle of a drag.
function ownDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '640x480x8', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let said = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it had a display`)));
    server.stdio[3].on('data', (data) => {
      said += data;
      if (said.includes('\n')) resolve({ name: `:${said.trim()}`, close: () => server.kill() });
    });
  });
}

async function launchWebKit() {
  return {
    // One WebDriver session, and so one MiniBrowser, on a display of its own, for each profile.
    async profile() {
      const display = await ownDisplay();
      const port = await freePort();
      const driverProcess = spawn(webkitDriverPath, [`--port=${port}`],
        { stdio: 'ignore', env: { ...process.env, DISPLAY: display.name } });
      const server = `http://127.0.0.1:${port}`;
      let driver = null;
      for (let tries = 0; !driver; ++tries) {
        try {
          driver = await new selenium.Builder().usingServer(server).withCapabilities({
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: miniBrowserPath, args: ['--automation'] },
          }).build();
        } catch (error) {
          if (tries > 50) throw error;
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      }
      let first = true;
      // WebDriver has one current window: each command goes to its tab's.
      let current = null;
      return {
        async open(url) {
          if (!first) await driver.switchTo().newWindow('tab');
          first = false;
          const handle = await driver.getWindowHandle();
          current = handle;
          const on = async () => {
            if (current !== handle) await driver.switchTo().window(handle);
            current = handle;
          };
          await driver.get(url);
          return {
            evaluate: async (fn, arg) => { await on(); return driver.executeScript(callText(fn), arg); },
            press: async (key) => {
              await on();
              await driver.actions().sendKeys(SELENIUM_KEYS[key] || key).perform();
            },
            mouse: async (step) => {
              await on();
              const actions = driver.actions().move({
                x: Math.round(step.x), y: Math.round(step.y), origin: selenium.Origin.VIEWPORT,
              });
              if (step.action === 'press') actions.press();
              if (step.action === 'release') actions.release();
              await actions.perform();
            },
            click: async (selector) => {
              await on();
              // WebKitWebDriver's own scrolling leaves an element on the window's lower edge where
              // the press and release reach it but make no click: the element is brought to the
              // middle first.
              const element = await driver.findElement(selenium.By.css(selector));
              await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', element);
              await element.click();
            },
            reload: async () => { await on(); await driver.navigate().refresh(); },
            close: async () => { await on(); await driver.close(); current = null; },
          };
        },
        async close() {
          await driver.quit().catch(() => {});
          driverProcess.kill();
          display.close();
        },
      };
    },
    close: async () => {},
  };
}

const LAUNCHERS = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit };

// The engine by name, with its own web server for the page: profiles, each with its tabs, at
// addresses on the server ("/fenro.html", or one that server.before(script) gives). Closing the
// engine closes the profiles a failed scenario left open, so their servers let the run end.
export async function launchEngine(name) {
  const engine = await LAUNCHERS[name]();
  const open = new Set();
  return {
    name,
    async profile(options) {
      const server = await serve();
      const profile = await engine.profile(options);
      const handle = {
        server,
        open: async (path = '/fenro.html') => withHelpers(await profile.open(server.url(path))),
        close: async () => {
          open.delete(handle);
          try {
            await profile.close();
          } finally {
            await server.close();
          }
        },
      };
      open.add(handle);
      return handle;
    },
    async close() {
      for (const handle of [...open]) await handle.close().catch(() => {});
      await engine.close();
    },
  };
}

// What every scenario does with a tab, made of the driver's few calls.
function withHelpers(tab) {
  tab.waitFor = async (fn, arg, what = 'the condition') => {
    const until = Date.now() + 20000;
    for (;;) {
      const value = await tab.evaluate(fn, arg);
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
  };
  // Once the program waits for a key with none queued.
  tab.idle = async () => {
    await tab.waitFor(() => window.fenroPage && window.fenroPage.ready, null, 'the page');
    await tab.evaluate(() => window.fenroPage.whenIdle());
  };
  tab.type = async (keys) => {
    for (const key of keys) {
      await tab.press(key);
      await tab.idle();
    }
  };
  tab.reloaded = async () => {
    await tab.reload();
    await tab.idle();
    return tab;
  };
  return tab;
}

// Chooses files ({name, data: base64}) in one of the page's file inputs of an engine's tab, as a
// user's choice does; the copy onto C: it started, if any, has ended when it resolves.
export async function chooseFiles(tab, files, input = '#open-fonts') {
  await tab.evaluate(({ files: chosen, input: selector }) => {
    const transfer = new DataTransfer();
    for (const file of chosen) {
      const bytes = Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0));
      transfer.items.add(new File([bytes], file.name));
    }
    const element = document.querySelector(selector);
    element.files = transfer.files;
    element.dispatchEvent(new Event('change'));
  }, { files, input });
  await tab.evaluate(() => window.fenroPage.copying);
}
