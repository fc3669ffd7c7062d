// npm install undici
const { fetch, ProxyAgent } = require('undici');

const dispatcher = new ProxyAgent('http://127.0.0.1:12023');

fetch('https://ipinfo.io/json', { dispatcher })
    .then((response) => response.text())
    .then((body) => console.log(body))
    .catch((error) => console.error(error));
