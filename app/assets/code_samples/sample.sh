curl --proxy http://127.0.0.1:12023 https://ipinfo.io/json
