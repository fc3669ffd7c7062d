<?php
$curl = curl_init('https://ipinfo.io/json');
curl_setopt($curl, CURLOPT_PROXY, 'http://127.0.0.1:12023');
curl_setopt($curl, CURLOPT_RETURNTRANSFER, true);

$body = curl_exec($curl);
if ($body === false) {
    echo 'Request failed: ', curl_error($curl), PHP_EOL;
} else {
    echo $body, PHP_EOL;
}
