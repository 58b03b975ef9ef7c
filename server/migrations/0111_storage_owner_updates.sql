-- Uploading with "x-upsert: true" over an object of one's own replaces it, which is an
-- UPDATE of its row: allowed in one's own folder, like inserting and deleting there.

do $$
begin
  if not exists (select 1 from pg_policies
                  where schemaname = 'storage' and tablename = 'objects'
                    and policyname = 'bookmark_files_update') then
    create policy bookmark_files_update on storage.objects
      for update to authenticated
      using (bucket_id = 'bookmark-files'
             and (storage.foldername(name))[1] = (select auth.uid())::text)
      with check (bucket_id = 'bookmark-files'
                  and (storage.foldername(name))[1] = (select auth.uid())::text);
  end if;
end
$$;
