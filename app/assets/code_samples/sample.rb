require 'net/http'

uri = URI('https://ipinfo.io/json')
http = Net::HTTP.new(uri.host, uri.port, '127.0.0.1', 12023)
http.use_ssl = true
puts http.get(uri.request_uri).body
