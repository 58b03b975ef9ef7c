-- Stored files: everyone writes in their own folder; members read the files attached
-- to the cards shared with them, and nothing else of anyone.

do $$
begin
  perform test.ok(exists (select 1 from storage.buckets
                           where id = 'bookmark-files' and not public
                             and file_size_limit = 26214400),
                  'the private file bucket');

  perform test.make_user('owner');
  perform test.make_user('viewer');
  perform test.make_user('stranger');
  perform test.act_admin();
  insert into public.collections (id, user_id, name)
  values (test.uid('S'), test.uid('owner'), 'Shared');
  insert into public.collection_collaborators (collection_id, user_id, role)
  values (test.uid('S'), test.uid('viewer'), 'viewer');
  insert into public.bookmarks (id, user_id, collection_id, url)
  values (test.uid('card'), test.uid('owner'), test.uid('S'), 'https://s.example/');
end
$$;

do $$
declare
  attached constant text := test.uid('owner') || '/' || test.uid('attached') || '.pdf';
  loose constant text := test.uid('owner') || '/' || test.uid('loose') || '.png';
  n bigint;
begin
  perform test.act_as('owner');
  insert into storage.objects (bucket_id, name, owner)
  values ('bookmark-files', attached, test.uid('owner')),
         ('bookmark-files', loose, test.uid('owner'));
  insert into public.bookmark_attachments (bookmark_id, user_id, path, name)
  values (test.uid('card'), test.uid('owner'), attached, 'Paper.pdf');
  perform test.fails(format($q$insert into storage.objects (bucket_id, name)
                               values ('bookmark-files', %L)$q$,
                            test.uid('viewer') || '/' || gen_random_uuid()),
                     '42501', 'uploading into someone else''s folder');
  perform test.fails(format($q$insert into storage.objects (bucket_id, name)
                               values ('bookmark-files', %L)$q$, gen_random_uuid()::text),
                     '42501', 'uploading outside any folder');

  perform test.act_as('viewer');
  perform test.eq(
    (select string_agg(name, ',') from storage.objects where name in (attached, loose)),
    attached, 'files a member may read');
  delete from storage.objects where name = attached;
  get diagnostics n = row_count;
  perform test.eq(n, 0::bigint, 'a member removes the owner''s file');

  perform test.act_as('stranger');
  perform test.eq(test.rows(format('select 1 from storage.objects where name in (%L, %L)', attached, loose)),
                  0::bigint, 'files a stranger may read');

  perform test.act_anon();
  perform test.fails('select * from storage.objects', '42501', 'anon reads files');

  perform test.act_as('owner');
  delete from storage.objects where name = loose;
  get diagnostics n = row_count;
  perform test.eq(n, 1::bigint, 'the owner removes their file');
end
$$;
